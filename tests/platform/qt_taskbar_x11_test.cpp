// Runs in a real X server (the end-to-end harness starts one); skipped on
// any other platform.
#include "platform/qt_platform.h"

#include <QGuiApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Asks Qt for its own X connection, and returns null when the application runs on any other
// platform. The test's skip depends on that null.
xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Interns the atom with a round trip to the server. With only_if_exists set to 0, the server
// creates the atom if it does not have it yet.
xcb_atom_t atom(const char* name)
{
    xcb_connection_t* c = x11Connection();
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply->atom;
    std::free(reply);
    return value;
}

// Reads the window's _NET_WM_STATE straight from the server rather than through Qt, taking up to
// 64 32-bit items. A missing property, or one with another format, counts as not skipping the
// taskbar.
bool skipsTaskbar(QWidget& window)
{
    xcb_connection_t* c = x11Connection();
    const auto cookie = xcb_get_property(c, 0, static_cast<xcb_window_t>(window.winId()),
                                         atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
    auto* reply = xcb_get_property_reply(c, cookie, nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so 12 bytes are three atoms.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            found = found || atoms[i] == atom("_NET_WM_STATE_SKIP_TASKBAR");
    }
    std::free(reply);
    return found;
}

// Spins the event loop in 50 ms slices, for at most 5 seconds, until the native window exists and
// is exposed. Only then do the later property reads see the window as mapped.
bool waitUntilExposed(QWidget& window)
{
    QElapsedTimer timer;
    timer.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return window.windowHandle() && window.windowHandle()->isExposed();
}

// Without a window manager the window's own state is all there is: hiding
// and showing the button must show in it, before and after the window maps.
TEST(QtTaskbarOnX11, TheSkipTaskbarStateFollowsHideAndShow)
{
    if (!x11Connection())
        GTEST_SKIP() << "not on X11";
    QtTaskbar taskbar;
    QWidget window;
    window.resize(200, 100);

    // Called before show(), so the state has to be on the window before it maps, and the mapping
    // must not drop it.
    taskbar.hideButton(&window);
    EXPECT_TRUE(skipsTaskbar(window)) << "set before the window maps";
    window.show();
    ASSERT_TRUE(waitUntilExposed(window));
    EXPECT_TRUE(skipsTaskbar(window)) << "kept when the toolkit maps the window";

    taskbar.showButton(&window);
    EXPECT_FALSE(skipsTaskbar(window));
    taskbar.hideButton(&window);
    EXPECT_TRUE(skipsTaskbar(window));
    // Two hides followed by one show: the state is not counted, so a single showButton clears it.
    taskbar.hideButton(&window);
    taskbar.showButton(&window);
    EXPECT_FALSE(skipsTaskbar(window)) << "hiding twice is undone by one showing";
}

} // namespace
#endif
