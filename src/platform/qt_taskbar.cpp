/*
 * Adds or removes a window's taskbar button, always acting on the top-level window of the widget
 * given and ignoring a null one. On X11 it edits the EWMH skip-taskbar state: through the window
 * manager when the window is shown and one runs, otherwise by rewriting the window's _NET_WM_STATE
 * property. On Windows it swaps the tool-window and app-window extended styles. On other systems
 * it does nothing.
 */
#include "platform/qt_platform.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>
#include <QWindow>

#if defined(QUILLOCK_HAVE_XCB)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

#if defined(QUILLOCK_HAVE_XCB)

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // only_if_exists is 0, so the server creates the atom if the name is new; a failed request
    // yields XCB_ATOM_NONE.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // The caller owns each malloc'd xcb reply; free also takes the null of a failed request.
    std::free(reply);
    return atom;
}

std::vector<xcb_atom_t> atomsOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // long_length counts 32-bit units, so at most 1024 atoms are read.
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<xcb_atom_t> atoms;
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, four per atom: 12 bytes give 3 atoms.
        atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

bool windowManagerRunning(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    const auto cookie = xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    // An EWMH window manager puts its check window's id on the root; one 4-byte WINDOW value means
    // a manager is present.
    const bool running = reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return running;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t root = reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return root;
}

// The window's skip-taskbar state (EWMH). A window that is not shown keeps
// the state in its own property, which the toolkit merges into its own
// states when it maps the window; a shown one asks the window manager. With
// no window manager the property is the whole truth, so it is set directly.
void setSkipTaskbar(QWidget* widget, bool skip)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !widget)
        return;
    xcb_connection_t* connection = x11->connection();
    QWidget* top = widget->window();
    const auto window = static_cast<xcb_window_t>(top->winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_window_t root = rootOf(connection, window);
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return;

    if (top->isVisible() && windowManagerRunning(connection, root)) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = state;
        event.data.data32[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
        event.data.data32[1] = skipTaskbar;
        event.data.data32[3] = 1; // from an ordinary application
        // The request goes to the root with both substructure masks, as EWMH asks for
        // _NET_WM_STATE changes; the window manager then applies it.
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        std::vector<xcb_atom_t> atoms = atomsOf(connection, window, state);
        const auto found = std::find(atoms.begin(), atoms.end(), skipTaskbar);
        // When the window is already in the wanted state, the property is left untouched.
        if (skip == (found != atoms.end()))
            return;
        if (skip)
            atoms.push_back(skipTaskbar);
        else
            atoms.erase(found);
        // The whole list is replaced, keeping every other state the window has.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
    }
    // Sends the queued request now rather than at xcb's next flush.
    xcb_flush(connection);
}

#elif defined(Q_OS_WIN)

// A tool window has no taskbar button. The taskbar reads the style when a
// window is shown, so a shown window is hidden and shown again around it.
void setSkipTaskbar(QWidget* widget, bool skip)
{
    if (!widget)
        return;
    const HWND window = reinterpret_cast<HWND>(widget->window()->winId());
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // Skipping sets the tool style and clears the app style; showing does the reverse, since
    // WS_EX_APPWINDOW gives a window a button of its own.
    const LONG_PTR wanted = skip ? (style | WS_EX_TOOLWINDOW) & ~LONG_PTR(WS_EX_APPWINDOW)
                                 : (style & ~LONG_PTR(WS_EX_TOOLWINDOW)) | WS_EX_APPWINDOW;
    if (wanted == style)
        return;
    const bool shown = IsWindowVisible(window);
    if (shown)
        ShowWindow(window, SW_HIDE);
    SetWindowLongPtrW(window, GWL_EXSTYLE, wanted);
    // SW_SHOWNA shows the window again without activating it, so focus stays where it was.
    if (shown)
        ShowWindow(window, SW_SHOWNA);
}

#else

// Elsewhere the button stays as the system shows it.
void setSkipTaskbar(QWidget*, bool) {}

#endif

} // namespace

void QtTaskbar::hideButton(QWidget* window)
{
    setSkipTaskbar(window, true);
}

void QtTaskbar::showButton(QWidget* window)
{
    setSkipTaskbar(window, false);
}
