/*
 * Runs the start-up sequence through OpenMainWindow and RunStartup, and checks which modal windows
 * it shows, what it writes and what main window it returns. The fixture's start() wraps a test's
 * handler so that each modal dialog's title is recorded in shown before the handler drives it.
 * setUpWith and logInWith make handlers that fill in and press the setup or login window.
 * OpenMainWindow returns null when setup or login is abandoned or fails; otherwise its main
 * window's tree is read by groupsIn. Later tests seal the info file with a protection key and put
 * sealed copies in a versions folder to cover protected, damaged, missing and half-switched files.
 */
#include "app/startup.h"
#include "access/chg_pw_command.h"
#include "items/item_commands.h"
#include "tools/generator_and_help.h"

#include "access/tfrm_chg_pw.h"
#include "access/tfrm_login.h"
#include "access/tfrm_setup.h"
#include "items/tfrm_add_item.h"
#include "mainwindow/tfrm_main.h"
#include "mainwindow/tree_hooks.h"
#include "tools/tfrm_about.h"
#include "tools/tfrm_pw_gen.h"

#include "access/access_fixture.h"
#include "access/entry_password_check.h"
#include "storage/folder_protection.h"
#include "storage/protected_file.h"
#include "storage/settings_file.h"
#include "support/recording_sink.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Drives the modal windows of the start-up through their handlers and
// remembers which windows were shown.
class Startup : public AccessTest {
protected:
    // A login sets the application title, so it is cleared after each test; tests compare against
    // the title they found.
    void TearDown() override { setApplicationTitle(QString()); }

    std::unique_ptr<TfrmMain> start(const std::function<void(QDialog&)>& user)
    {
        // The title is recorded before the user handler runs, so a window that the handler closes
        // at once is still counted.
        return OpenMainWindow(fake.platform, dir.path(), [&](QDialog& window) {
            shown.push_back(window.windowTitle().toStdString());
            user(window);
        });
    }

    static std::function<void(QDialog&)> setUpWith(const QString& password)
    {
        return [password](QDialog& window) {
            // A reference dynamic_cast throws if the start-up shows a different window, and that
            // fails the test.
            auto& setup = dynamic_cast<TfrmSetup&>(window);
            setup.edtPw1->setText(password);
            setup.edtPw2->setText(password);
            // Button1Click is called directly, so the window does not need to be shown or active.
            setup.Button1Click();
        };
    }

    static std::function<void(QDialog&)> logInWith(const QString& password)
    {
        return [password](QDialog& window) {
            auto& login = dynamic_cast<TfrmLogin&>(window);
            login.edtPw->setText(password);
            login.Button1Click();
        };
    }

    static QStringList groupsIn(const TfrmMain& main)
    {
        QStringList names;
        // The tree's top-level rows are the groups, and column 0 holds each group's name.
        const QAbstractItemModel* tree = main.treCntn->model();
        for (int g = 0; g < tree->rowCount(); ++g)
            names << tree->index(g, 0).data().toString();
        return names;
    }

    std::vector<std::string> shown;
};

TEST_F(Startup, AFirstRunSetsThePasswordAndOpensTheMainWindowWithTheThreeGroups)
{
    const QString titleBefore = applicationTitle();
    auto main = start(setUpWith("first"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"QuillockInitial Setup"});
    EXPECT_EQ(storedPassword(), "first");
    EXPECT_EQ(groupsIn(*main), (QStringList{"Web Mail", "eShop", "Forum"}));
    // The first-run path leaves the title as it was.
    EXPECT_EQ(applicationTitle(), titleBefore);

    // The other windows, hidden, made once and owned by the main window.
    TfrmAddItem* frmAddItem = main->itemCommands().frmAddItem;
    TfrmAbout* frmAbout = main->generatorAndHelp().frmAbout;
    TfrmChgPw* frmChgPw = main->changePassword().frmChgPw;
    TfrmPwGen* frmPwGen = main->generatorAndHelp().frmPwGen;
    ASSERT_NE(frmAddItem, nullptr);
    ASSERT_NE(frmAbout, nullptr);
    ASSERT_NE(frmChgPw, nullptr);
    ASSERT_NE(frmPwGen, nullptr);
    // Each helper window is parented to the main window and starts hidden.
    for (QWidget* window : std::initializer_list<QWidget*>{frmAddItem, frmAbout, frmChgPw, frmPwGen}) {
        EXPECT_EQ(window->parent(), main.get());
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_FALSE(main->isVisible()) << "the message loop shows it";
}

TEST_F(Startup, AnAbandonedSetupEndsBeforeAnyOtherWindowAndWritesNothing)
{
    // Three ways to give up: Exit, the close box, and a refused password followed by Exit.
    const std::vector<std::function<void(QDialog&)>> ways = {
        [](QDialog& w) { dynamic_cast<TfrmSetup&>(w).Button2Click(); },
        [](QDialog& w) { w.show(); w.close(); },
        // Refused, then given up.
        [](QDialog& w) {
            auto& setup = dynamic_cast<TfrmSetup&>(w);
            setup.edtPw1->setText("a b");
            setup.edtPw2->setText("a b");
            setup.Button1Click();
            setup.Button2Click();
        },
    };
    for (const auto& way : ways) {
        shown.clear();
        // A null main window, a single window shown and no files mean that nothing follows an
        // abandoned setup.
        EXPECT_EQ(start(way), nullptr);
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_FALSE(exists(SettingsFileName));
        EXPECT_FALSE(exists(InfoFile::FileName));
    }
}

TEST_F(Startup, ALoginOpensTheMainWindowAndNamesTheApplication)
{
    storePassword("Secret");
    writeFile(InfoFile::FileName, StartingInfoFile());
    auto main = start(logInWith("Secret"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"Quillock Login"});
    // Unlike the first run, a login sets the application title.
    EXPECT_EQ(applicationTitle(), QStringLiteral("Quillock"));
    EXPECT_EQ(groupsIn(*main), (QStringList{"Web Mail", "eShop", "Forum"}));
    EXPECT_NE(main->changePassword().frmChgPw, nullptr);
}

TEST_F(Startup, ACancelledOrClosedLoginEndsTheProgramWithoutTouchingAFile)
{
    storePassword("Secret");
    writeFile(InfoFile::FileName, StartingInfoFile());
    // The file bytes are snapshotted so that each failed start can be checked for leaving them
    // unchanged.
    const std::string settings = bytesOf(SettingsFileName);
    const std::string info = bytesOf(InfoFile::FileName);
    const std::vector<std::function<void(QDialog&)>> ways = {
        [](QDialog& w) { dynamic_cast<TfrmLogin&>(w).Button2Click(); },
        [](QDialog& w) { w.show(); w.close(); },
        // Refused, then given up.
        [](QDialog& w) {
            auto& login = dynamic_cast<TfrmLogin&>(w);
            login.edtPw->setText("wrong");
            login.Button1Click();
            login.Button2Click();
        },
    };
    const QString titleBefore = applicationTitle();
    for (const auto& way : ways) {
        EXPECT_EQ(start(way), nullptr);
        EXPECT_EQ(applicationTitle(), titleBefore);
        EXPECT_EQ(bytesOf(SettingsFileName), settings);
        EXPECT_EQ(bytesOf(InfoFile::FileName), info);
    }
    // Across all three ways, only the refused attempt produces a message.
    EXPECT_EQ(fake.messages.all, std::vector<std::string>{"Entry Password Incorrect!"});
}

TEST_F(Startup, ASettingsFileWithoutAnInfoFileOpensAnEmptyTreeAfterTheMessage)
{
    storePassword("Secret");
    auto main = start(logInWith("Secret"));
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(fake.messages.informed.empty());
    // The first informational message reports the missing info file, and the tree opens with no
    // groups.
    EXPECT_EQ(fake.messages.informed.front(), "Info File does not exist.");
    EXPECT_EQ(main->treCntn->model()->rowCount(), 0);
}

TEST_F(Startup, AFirstRunAfterTheSettingsFileWasLostKeepsTheItems)
{
    const std::string items = StartingInfoFile();
    writeFile(InfoFile::FileName, items);
    // Either the remove succeeds or there was no file; with no settings file the start shows setup
    // instead of login.
    ASSERT_TRUE(QFile::remove(path(SettingsFileName)) || !exists(SettingsFileName));
    auto main = start(setUpWith("new"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"QuillockInitial Setup"});
    // Setup keeps the existing info file byte for byte and stores only the new password.
    EXPECT_EQ(bytesOf(InfoFile::FileName), items);
    EXPECT_EQ(storedPassword(), "new");
}

// The protected file decides how the start goes: a login against it,
// whatever the settings file says or whether there is one.
TEST_F(Startup, AProtectedFolderAsksForItsPasswordWhateverTheSettingsSay)
{
    // make returns an optional-like key, which is checked before it is dereferenced.
    const auto key = ProtectionKey::make("Secret", kLeastProtectionCost).key;
    ASSERT_TRUE(key);
    writeFile(ProtectedInfoFileName, ProtectedFile::seal(StartingInfoFile(), *key));
    const struct {
        const char* name;
        std::function<void()> settings;
    } rows[] = {
        {"no settings file", [this] { QFile::remove(path(SettingsFileName)); }},
        {"another password stored", [this] { storePassword("Other"); }},
        {"the marker", [this] {
             RecordingSink sink;
             WriteProtectedMarker(sink, dir.path());
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.settings();
        shown.clear();
        fake.messages.clear();
        // "Other" is refused even in the row where it is the stored password: the sealed file
        // decides.
        EXPECT_EQ(start(logInWith("Other")), nullptr);
        EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"Entry Password Incorrect!"});
        auto main = start(logInWith("Secret"));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(shown, (std::vector<std::string>{"Quillock Login", "Quillock Login"}));
        EXPECT_EQ(groupsIn(*main), (QStringList{"Web Mail", "eShop", "Forum"}));
        // No plain info file is made.
        EXPECT_FALSE(exists(InfoFile::FileName)) << "no plain file is made";
    }
}

// A damaged protected file cannot check a password: the newest sealed
// version does, and the file itself is kept aside at the first save.
TEST_F(Startup, ADamagedProtectedFileIsCheckedByItsNewestVersionAndKept)
{
    const auto key = ProtectionKey::make("Secret", kLeastProtectionCost).key;
    ASSERT_TRUE(key);
    std::string damaged = ProtectedFile::seal(StartingInfoFile(), *key);
    damaged[12] ^= 0x40; // inside the header: no password can be told from it
    writeFile(ProtectedInfoFileName, damaged);

    fake.messages.clear();
    // With only a damaged file and no versions, the start ends with one message that mentions
    // damage.
    EXPECT_EQ(start(logInWith("Secret")), nullptr) << "nothing to check the password against";
    ASSERT_EQ(fake.messages.informed.size(), 1u);
    EXPECT_NE(fake.messages.informed[0].find("damaged"), std::string::npos) << fake.messages.informed[0];

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("versions")));
    // A sealed copy in the versions folder now checks the password.
    writeFile("versions/Info-20261201-101010-000.cfb", ProtectedFile::seal(StartingInfoFile(), *key));
    fake.messages.clear();
    EXPECT_EQ(start(logInWith("Other")), nullptr);
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"Entry Password Incorrect!"});

    fake.messages.clear();
    auto main = start(logInWith("Secret"));
    ASSERT_NE(main, nullptr);
    // Opening the window leaves the damaged file's bytes as they were.
    EXPECT_EQ(bytesOf(ProtectedInfoFileName), damaged) << "reading changes nothing";
    main->SaveInfoFile();
    // The main window is destroyed before the kept-aside copy is checked.
    main.reset();
    // The first save copies the damaged bytes to Info.qlock.damaged.
    EXPECT_EQ(bytesOf("Info.qlock.damaged"), damaged) << "kept aside at the first save";
}

// A protected file that reads whole has the last word on the password: a
// version sealed with another one (the password before a change, a version
// the change could not seal anew) opens nothing.
TEST_F(Startup, AnIntactProtectedFileRefusingThePasswordIsFinal)
{
    const auto now = ProtectionKey::make("Secret", kLeastProtectionCost).key;
    const auto before = ProtectionKey::make("Before", kLeastProtectionCost).key;
    ASSERT_TRUE(now && before);
    writeFile(ProtectedInfoFileName, ProtectedFile::seal(StartingInfoFile(), *now));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("versions")));
    // This version is sealed with the "Before" key, while the main file uses "Secret".
    writeFile("versions/Info-20261201-101010-000.cfb", ProtectedFile::seal(StartingInfoFile(), *before));
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "the marker in the settings" : "no settings file");
        if (marked) {
            RecordingSink sink;
            ASSERT_TRUE(WriteProtectedMarker(sink, dir.path()));
        }
        fake.messages.clear();
        EXPECT_EQ(start(logInWith("Before")), nullptr);
        EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"Entry Password Incorrect!"});
        // OpenWayIn refuses "Before" with the same text.
        EXPECT_EQ(OpenWayIn(dir.path(), QStringLiteral("Before")).refusal, "Entry Password Incorrect!")
            << "nor at the lock";
    }
    // The current password still opens the program.
    EXPECT_NE(start(logInWith("Secret")), nullptr);
}

// The marker without the protected file: the file is gone, not the
// protection. The newest sealed version checks the password, and the window
// opens on the missing file, so that the versions window can bring it back.
TEST_F(Startup, AMissingProtectedFileIsCheckedByItsNewestVersion)
{
    const auto key = ProtectionKey::make("Secret", kLeastProtectionCost).key;
    ASSERT_TRUE(key);
    RecordingSink sink;
    // The marker is written while no protected file exists.
    ASSERT_TRUE(WriteProtectedMarker(sink, dir.path()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("versions")));
    writeFile("versions/Info-20261201-101010-000.cfb", ProtectedFile::seal(StartingInfoFile(), *key));

    EXPECT_EQ(start(logInWith("Other")), nullptr);
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"Entry Password Incorrect!"});
    fake.messages.clear();
    auto main = start(logInWith("Secret"));
    ASSERT_NE(main, nullptr);
    // The login succeeds against the version, then reports that the info file is missing.
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"Info File does not exist."});
    main->SaveInfoFile();
    // After the save, the protected file is back, and no plain info file exists.
    EXPECT_TRUE(ProtectedFile::looksProtected(bytesOf(ProtectedInfoFileName))) << "a save makes it sealed";
    EXPECT_FALSE(exists(InfoFile::FileName));
}

// A crash between the steps of a switch leaves both files; the login ends
// the switch the way the settings file says it was going.
TEST_F(Startup, ALoginFinishesOrUndoesASwitchCutShort)
{
    const auto key = ProtectionKey::make("Secret", kLeastProtectionCost).key;
    ASSERT_TRUE(key);
    // In each round both files are present; only the settings differ.
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "switching on, settings marked" : "switching off, password stored");
        writeFile(ProtectedInfoFileName, ProtectedFile::seal(StartingInfoFile(), *key));
        writeFile(InfoFile::FileName, StartingInfoFile());
        RecordingSink sink;
        if (marked)
            WriteProtectedMarker(sink, dir.path());
        else
            storePassword("Secret");
        fake.messages.clear();
        auto main = start(logInWith("Secret"));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(groupsIn(*main), (QStringList{"Web Mail", "eShop", "Forum"}));
        // Exactly one file remains: the protected one when the settings are marked, the plain one
        // otherwise.
        EXPECT_EQ(exists(ProtectedInfoFileName), marked);
        EXPECT_EQ(exists(InfoFile::FileName), !marked);
        ASSERT_EQ(fake.messages.informed.size(), 1u);
        EXPECT_NE(fake.messages.informed[0].find("cut short"), std::string::npos);
        // The window and both files are removed so that the next round starts from the same state.
        main.reset();
        QFile::remove(path(ProtectedInfoFileName));
        QFile::remove(path(InfoFile::FileName));
    }
}

// The whole start with its message loop: the closing login window must not
// end the program, and closing the main window must.
TEST_F(Startup, TheLoopRunsUntilTheMainWindowClosesAndNotBeyond)
{
    storePassword("Secret");
    writeFile(InfoFile::FileName, StartingInfoFile());
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The application object is shared across tests, so this setting is put back after RunStartup.
    const bool quitBefore = app->quitOnLastWindowClosed();

    bool mainWindowSeen = false;
    // A zero-delay timer fires once the loop is running, while the login is the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        auto* login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        ASSERT_NE(login, nullptr);
        login->edtPw->setText("Secret");
        login->Button1->click();
    });
    // Runs in the main loop, once the login has closed.
    QTimer::singleShot(300, [&] {
        // Fires 300 ms in, after the login has closed; it closes every visible main window it
        // finds.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<TfrmMain*>(window); main && main->isVisible()) {
                mainWindowSeen = true;
                main->close();
            }
        }
    });
    QTimer safety;
    safety.setSingleShot(true);
    // After 20 s the loop is forced to end with 99; if the timer is still active afterwards, the
    // loop ended on its own.
    QObject::connect(&safety, &QTimer::timeout, [&] { app->exit(99); });
    safety.start(20000);

    const int exitCode = RunStartup(*app, fake.platform, dir.path());
    app->setQuitOnLastWindowClosed(quitBefore);
    EXPECT_TRUE(mainWindowSeen);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(safety.isActive()) << "the loop did not end when the main window closed";
}

TEST_F(Startup, ACancelledLoginReturnsWithoutRunningTheLoop)
{
    storePassword("Secret");
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const bool quitBefore = app->quitOnLastWindowClosed();
    // Only a login window, if one is the active modal widget, is cancelled.
    QTimer::singleShot(0, [] {
        if (auto* login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget()))
            login->Button2->click();
    });
    // A cancelled login returns 0 and creates no info file.
    EXPECT_EQ(RunStartup(*app, fake.platform, dir.path()), 0);
    app->setQuitOnLastWindowClosed(quitBefore);
    EXPECT_FALSE(exists(InfoFile::FileName));
}

} // namespace
