// Creation, the tray icon, minimizing to the tray and closing.
#include "main_window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <functional>

namespace {

using Lifecycle = MainWindowTest;

TEST_F(Lifecycle, CreationLoadsTheTreePutsUpTheTrayIconAndHidesTheTaskbarButton)
{
    openStandard();

    EXPECT_EQ(window->windowTitle(), "Quillock");
    EXPECT_EQ(topLevelTexts(), (QStringList{"Web Mail", "eShop", "Forum"}));
    ASSERT_EQ(childCount(group(0)), 3);
    EXPECT_EQ(text(item(0, 2)), "Mail C");
    EXPECT_EQ(text(item(1, 0)), "Shop X");
    EXPECT_EQ(childCount(group(2)), 0);
    // Index 4 follows from standardItems: Mail A, B and C take 1 to 3, since the fixture's find
    // counts records from 1, so Shop X, the fourth record, is 4.
    EXPECT_EQ(window->FindDetailByNode(item(1, 0)), 4);

    EXPECT_EQ(window->searchBox().SearchHitCount, 0);
    EXPECT_EQ(window->searchBox().SearchHitPos, -1);
    // The expected icon path is built from the data folder the window was opened on, so it is the
    // temporary directory of this test.
    EXPECT_EQ(fake.tray.addedIcon, dir.filePath("cofrIcon.ico"));
    EXPECT_EQ(fake.tray.addedTip, "Cofferly");
    EXPECT_TRUE(fake.tray.shown);
    // With a working tray the taskbar button is hidden at creation; the two tests without a tray
    // below check that it stays.
    EXPECT_FALSE(fake.taskbar.buttonShown);
    EXPECT_EQ(window->cboxSearchIn->currentIndex(), 0);
    EXPECT_EQ(window->cboxSearchIn->currentText(), "Title");
    EXPECT_TRUE(window->mnuShowApp->isEnabled());
    // fake.messages.all gathers asked and informed messages alike, as the modify-mode tests show,
    // so any message at all on a normal start fails here.
    EXPECT_TRUE(fake.messages.all.empty());
}

// Checks the idle state before anything is selected: no item is shown, so the detail fields are
// hidden, the modify box is unchecked but enabled, every paste and clear action is off, and both
// search navigation buttons are disabled.
TEST_F(Lifecycle, TheWindowOpensWithTheDesignedStates)
{
    openStandard();

    EXPECT_TRUE(window->statusText().isEmpty());
    EXPECT_TRUE(window->cbModify->isEnabled());
    EXPECT_FALSE(window->cbModify->isChecked());
    EXPECT_TRUE(window->cbShowPw->isEnabled());
    EXPECT_FALSE(window->cbShowPw->isChecked());
    // The objectName is streamed on failure so that a failing field can be told apart inside the
    // loop.
    for (QLineEdit* field : std::initializer_list<QLineEdit*>{window->edtLogin, window->edtPw, window->edtURL, window->edtHide})
        EXPECT_TRUE(field->isHidden()) << field->objectName().toStdString();
    EXPECT_FALSE(window->memoDscp->isEnabled());
    EXPECT_TRUE(window->btnChg->isHidden());
    EXPECT_FALSE(window->btnChg->isEnabled());
    EXPECT_TRUE(window->mnuEditItem->isEnabled());
    for (QAction* entry : {window->mnuLoginPaste, window->mnuLoginClear, window->mnuPwPaste,
                           window->mnuPwClear, window->mnuURLPaste, window->mnuURLClear})
        EXPECT_FALSE(entry->isEnabled()) << entry->objectName().toStdString();
    EXPECT_FALSE(window->btnPrev->isEnabled());
    EXPECT_FALSE(window->btnNext->isEnabled());
}

// Controls are found by objectName rather than through the window's members, so a renamed widget
// fails here; tooltips are compared exactly, including their differing capitalisation.
TEST_F(Lifecycle, ControlsCarryTheirNamesHintsAndMenuTexts)
{
    openStandard();
    const struct {
        const char* name;
        const char* hint;
    } hinted[] = {
        {"btnAddGrp", "Add Group"},        {"btnEditGrp", "Edit Group Name"},
        {"btnDelGrp", "Delete Group"},     {"btnAddItem", "Add Entry"},
        {"btnDelItem", "Delete Entry"},    {"btnLgnCpy", "Copy Current Username"},
        {"btnPwCpy", "Copy current password"}, {"btnLch", "Go to current URL"},
    };
    for (const auto& h : hinted) {
        auto* control = window->findChild<QWidget*>(h.name);
        ASSERT_NE(control, nullptr) << h.name;
        EXPECT_EQ(control->toolTip(), h.hint);
    }

    // Collects the visible actions in menu order and writes each separator as "-"; hidden actions
    // are skipped, so an entry switched off by state does not appear in the list.
    auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            if (a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    // A plain folder offers to protect its files, not to remove a protection.
    EXPECT_EQ(texts(window->mnuFile),
              (QStringList{"Change Entry Password", "Export Passwords", "Earlier Versions and Copies", "Import...",
                           "Export for Another Keeper...", "Protect Files...", "Password Generator", "Settings", "-", "Lock", "Exit"}));
    EXPECT_EQ(texts(window->mnuGroup), (QStringList{"Add Group", "Edit Name", "Delete Group"}));
    EXPECT_EQ(texts(window->mnuHelp), (QStringList{"Manual", "FAQ", "About"}));
    EXPECT_EQ(texts(window->PMenuTree), (QStringList{"Add Group", "Edit Group Name", "Delete Group", "-",
                                                     "Add Item", "Edit Item", "Delete Item"}));
    EXPECT_EQ(texts(window->PMenuLogin), (QStringList{"Copy", "Paste", "Clear"}));
    EXPECT_EQ(texts(window->PMenuPw), (QStringList{"Copy", "Paste", "Clear"}));
    EXPECT_EQ(texts(window->PMenuURL), (QStringList{"Copy", "Paste", "Go", "Clear"}));
    EXPECT_EQ(texts(window->pmnuIcon), (QStringList{"Show Application", "-", "Copy Current Login",
                                                    "Copy Current Password", "Go to Current URL", "-",
                                                    "Lock", "Exit Application"}));
    // findChild returns the first child with that name, so equality shows that the named child is
    // the member itself and not a second widget with the same name.
    EXPECT_EQ(window->findChild<QAction*>("mnuPwCopy"), window->mnuPwCopy);
    EXPECT_EQ(window->findChild<TreeView*>("treCntn"), window->treCntn);
}

// With the tray marked unavailable, creation shows exactly one error naming the icon file and then
// stops; the tree and the search position are set before that point, while the taskbar hiding and
// the choice of search field are not reached.
TEST_F(Lifecycle, WithoutATrayIconCreationStopsAfterShowingWhy)
{
    fake.tray.available = false;
    openStandard();

    EXPECT_EQ(fake.messages.errors,
              (std::vector<std::string>{"Cannot open file \"" + dir.filePath("cofrIcon.ico").toStdString() + "\""}));
    // The data is there and the search state is set ...
    EXPECT_EQ(topLevelTexts().size(), 3);
    EXPECT_EQ(window->searchBox().SearchHitPos, -1);
    // ... but the taskbar button stays and no search field is chosen.
    EXPECT_EQ(fake.taskbar.hides, 0);
    EXPECT_TRUE(fake.taskbar.buttonShown);
    // An index of -1 means the search-in combo was never given a current entry.
    EXPECT_EQ(window->cboxSearchIn->currentIndex(), -1);

    // Minimizing is an ordinary minimize: the window can come back.
    window->show();
    window->showMinimized();
    // processEvents lets the window-state change be handled before the hide counter is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.taskbar.hides, 0);

    // Even after a start that stopped early, closing removes the tray icon exactly once.
    window->close();
    EXPECT_EQ(fake.tray.removals, 1);
}

// A missing notification area differs from an unavailable tray: creation finishes without any
// message and picks the first search field, yet minimizing never hides the taskbar button.
TEST_F(Lifecycle, WithoutANotificationAreaNothingIsShownAndTheTaskbarButtonStays)
{
    fake.tray.notificationArea = false;
    openStandard();

    EXPECT_TRUE(fake.messages.all.empty());
    EXPECT_EQ(fake.taskbar.hides, 0);
    EXPECT_EQ(window->cboxSearchIn->currentIndex(), 0);

    window->show();
    window->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.taskbar.hides, 0);
    window->close();
}

// open() skips writeInfoFile, so the folder has no info file: the window informs once, builds no
// groups, and still shows the tray icon.
TEST_F(Lifecycle, AMissingInfoFileIsReportedAndTheTreeIsEmpty)
{
    open();
    EXPECT_EQ(fake.messages.informed, (std::vector<std::string>{"Info File does not exist."}));
    EXPECT_EQ(groupCount(), 0);
    EXPECT_TRUE(fake.tray.shown);
}

// fake.tray.send hands a message code to the handler the window registered with the tray; the
// window is shown first so the left-press case can check that it stays shown.
TEST_F(Lifecycle, TrayMouseMessages)
{
    openStandard();
    window->show();

    // The tray opens the icon's menu itself, where the tray is.
    EXPECT_EQ(fake.tray.menu, window->pmnuIcon);
    fake.tray.send(515); // a double click: ignored, its first press came as 513
    EXPECT_TRUE(window->mnuShowApp->isEnabled());
    fake.tray.send(Tray::RightButtonDown);
    EXPECT_FALSE(window->pmnuIcon->isVisible());

    // A left press while the window is shown keeps it shown.
    fake.tray.send(Tray::LeftButtonDown);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(fake.taskbar.buttonShown);
    // Show Application is off while the window is on screen, and on again once the window is
    // hidden in the tray.
    EXPECT_FALSE(window->mnuShowApp->isEnabled());
}

// The first left press settles the shown state (button on, Show Application off), so every later
// check starts from a known state; minimizing a second time shows that hiding happens each time,
// not just once.
TEST_F(Lifecycle, MinimizingHidesInTheTrayAndALeftPressBringsTheWindowBack)
{
    openShown();
    fake.tray.send(Tray::LeftButtonDown);
    ASSERT_TRUE(fake.taskbar.buttonShown);

    window->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(fake.taskbar.buttonShown);
    EXPECT_TRUE(window->mnuShowApp->isEnabled());

    fake.tray.send(Tray::LeftButtonDown);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(fake.taskbar.buttonShown);
    EXPECT_FALSE(window->mnuShowApp->isEnabled());

    // The next minimizing hides the button again.
    window->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(fake.taskbar.buttonShown);
    EXPECT_TRUE(window->mnuShowApp->isEnabled());
}

// Each way runs on a fresh window from openShown; removals is reset on every pass because fake
// lives across the loop while the window does not.
TEST_F(Lifecycle, EveryWayOfClosingTakesTheIconOutOfTheTray)
{
    const struct {
        const char* name;
        std::function<void(TfrmMain&)> close;
        bool minimizedFirst;
    } ways[] = {
        {"close box", [](TfrmMain& w) { w.close(); }, false},
        {"File, Exit", [](TfrmMain& w) { w.mnuExit->trigger(); }, false},
        {"tray, Exit Application", [](TfrmMain& w) { w.mnuExitApp->trigger(); }, false},
        {"File, Exit while minimized", [](TfrmMain& w) { w.mnuExit->trigger(); }, true},
        {"tray, Exit Application while minimized", [](TfrmMain& w) { w.mnuExitApp->trigger(); }, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        fake.tray.removals = 0;
        openShown();
        if (way.minimizedFirst) {
            window->showMinimized();
            QCoreApplication::processEvents();
        }
        way.close(*window);
        EXPECT_FALSE(window->isVisible());
        // Exactly one removal, the tray hidden and the handler cleared: a second removal or a
        // handler left behind fails here.
        EXPECT_EQ(fake.tray.removals, 1);
        EXPECT_FALSE(fake.tray.shown);
        EXPECT_FALSE(fake.tray.handler) << "the tray must not call a closed window";
        // Destroys the closed window inside its own pass, so anything its destruction does is
        // counted before the next pass resets removals.
        window.reset();
    }
}

// editItem switches modify mode on, so closing commits the typed URL; the untouched record Mail A
// shows that only the edited item changed.
TEST_F(Lifecycle, ClosingInModifyModeStoresTheChange)
{
    openShown();
    editItem(0, 1);
    window->edtURL->setText("https://changed.example");
    window->close();

    const auto stored = reread();
    EXPECT_EQ(find(*stored, "Mail B")->URL, "https://changed.example");
    EXPECT_EQ(find(*stored, "Mail A")->URL, "https://a.example");
}

TEST_F(Lifecycle, ClosingOutsideModifyModeWritesNothing)
{
    openShown();
    select(item(0, 1));
    // Removing the info file first makes any write visible: the file still being absent after
    // close shows that nothing was stored.
    ASSERT_TRUE(QFile::remove(infoPath()));
    window->close();
    EXPECT_FALSE(QFile::exists(infoPath()));
}

} // namespace
