#include "main_window_fixture.h"

#include "access/tfrm_unlock.h"
#include "items/item_commands.h"
#include "items/tfrm_add_item.h"
#include "mainwindow/window_lock.h"
#include "storage/preferences.h"
#include "storage/settings_file.h"
#include "tools/generator_and_help.h"
#include "tools/tfrm_pw_gen.h"
#include "tools/tfrm_settings.h"

#include <QAccessible>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QSpinBox>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <functional>

namespace {

class WindowLock : public MainWindowTest {
public:
    void SetUp() override
    {
        QFile::remove(PreferencesPath()); // another test's choice is not ours
        RecordingSink sink;
        ASSERT_TRUE(WriteEntryPassword(kEntryPassword, sink, dir.path()));
        openShown();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ::WindowLock& lock() { return window->windowLock(); }

    // Every text the accessible tree below `top` hands to a screen reader.
    static void addAccessibleTexts(QWidget* top, QStringList& texts)
    {
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
            if (!node || depth > 64)
                return;
            for (auto role : {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help})
                texts << node->text(role);
            if (QAccessibleTextInterface* text = node->textInterface())
                texts << text->text(0, text->characterCount());
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(top), 0);
    }
    QStringList accessibleTexts() const
    {
        QStringList texts;
        addAccessibleTexts(window.get(), texts);
        return texts;
    }
    // Every text any window of the program, hidden or not, hands to a
    // screen reader, the text fields' own contents included.
    static QString everyWindowsTexts(QWidget* only = nullptr)
    {
        QStringList texts;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!only || top == only)
                addAccessibleTexts(top, texts);
        for (QLineEdit* field : (only ? only : mainWindow())->findChildren<QLineEdit*>())
            texts << field->text();
        return texts.join('\n');
    }
    static QWidget* mainWindow()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmMain*>(top))
                return top;
        return nullptr;
    }
    // The stored item texts that some accessible node shows.
    QStringList itemTextsShown() const
    {
        const QStringList all = accessibleTexts();
        QStringList shown;
        for (const StoredItem& item : standardItems())
            for (const std::string& value : {item.title, item.login, item.password, item.url})
                if (!value.empty() && all.filter(QString::fromStdString(value)).size() > 0)
                    shown << QString::fromStdString(value);
        return shown;
    }
    void TearDown() override { QFile::remove(PreferencesPath()); }
    void typeEntryPassword(const QString& text)
    {
        lock().edtLockPw->setText(text);
        lock().btnUnlockClick();
    }
};

// Whichever way the window locks, no title, login, password or URL is left
// anywhere a screen reader could read it, and the prompt stands in its place.
TEST_F(WindowLock, EveryWayInHidesAllItemText)
{
    const struct {
        const char* name;
        std::function<void(WindowLock&)> lockIt;
    } ways[] = {
        {"File menu", [](WindowLock& t) { t.window->mnuLock->trigger(); }},
        {"Ctrl+L", [](WindowLock& t) { QTest::keyClick(t.window.get(), Qt::Key_L, Qt::ControlModifier); }},
        {"tray menu", [](WindowLock& t) { t.window->mnuLockApp->trigger(); }},
        {"session lock", [](WindowLock& t) { t.fake.sessionLock.sessionLocks(); }},
        {"idle time",
         [](WindowLock& t) {
             Preferences preferences;
             preferences.lockAfterIdleMinutes = 3;
             t.window->applyPreferences(preferences);
             t.fake.clock.advance(3 * 60 * 1000 - 1);
             ASSERT_FALSE(t.lock().isLocked()) << "not before its time";
             t.fake.clock.advance(1);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        setExpanded(group(0), true);
        select(item(0, 0));
        window->cbShowPw->setChecked(true);
        window->edtKeyword->setText("Mail");
        window->searchBox().btnSearchClick();
        ASSERT_TRUE(itemTextsShown().contains("secret1")) << "the walk must see what is shown";

        way.lockIt(*this);
        ASSERT_TRUE(lock().isLocked());
        EXPECT_EQ(itemTextsShown(), QStringList());
        EXPECT_TRUE(lock().pnlLock->isVisible());
        EXPECT_FALSE(window->Splitter1->isVisible());
        EXPECT_FALSE(window->mnuXptPw->isEnabled()) << "no export while locked";
        EXPECT_FALSE(window->mnuChgPw->isEnabled());

        typeEntryPassword(kEntryPassword);
        ASSERT_FALSE(lock().isLocked());
        window->cbShowPw->setChecked(false);
        window->applyPreferences(Preferences());
    }
}

TEST_F(WindowLock, UnlockShowsTheWindowAsItWas)
{
    setExpanded(group(0), true);
    window->edtKeyword->setText("Mail");
    window->searchBox().btnSearchClick();
    window->searchBox().btnNextClick(); // Mail B, the second of three
    ASSERT_EQ(current(), item(0, 1));
    window->mnuLock->trigger();
    EXPECT_FALSE(current().isValid());
    EXPECT_TRUE(window->lblResult->text().isEmpty());

    typeEntryPassword(QStringLiteral("  entry pw  ")); // trimmed, as at login
    EXPECT_FALSE(lock().isLocked());
    EXPECT_TRUE(window->Splitter1->isVisible());
    EXPECT_FALSE(lock().pnlLock->isVisible());
    EXPECT_EQ(current(), item(0, 1));
    EXPECT_TRUE(isSelected(item(0, 1)));
    EXPECT_TRUE(isExpanded(group(0)));
    EXPECT_EQ(window->lblLogin->text(), "bob");
    EXPECT_EQ(window->edtHide->text(), "secret2");
    EXPECT_TRUE(window->mnuXptPw->isEnabled());
    EXPECT_TRUE(lock().edtLockPw->text().isEmpty()) << "the typed password does not stay";
    // The search box too: its keyword, and where the steps stood.
    EXPECT_EQ(window->edtKeyword->text(), "Mail");
    EXPECT_EQ(window->lblResult->text(), "2/3");
    window->searchBox().btnNextClick();
    EXPECT_EQ(current(), item(0, 2));
}

TEST_F(WindowLock, WrongPasswordsAreRefusedWithTheLoginWindowsMessages)
{
    window->mnuLock->trigger();
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"", "Password cannot be blank!"},
        {"   ", "Password cannot be blank!"},
        {"ENTRY PW", "Entry Password Incorrect!"},
        {"entry", "Entry Password Incorrect!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        fake.messages.clear();
        typeEntryPassword(QString::fromLatin1(c.typed));
        EXPECT_EQ(fake.messages.informed, std::vector<std::string>{c.message});
        EXPECT_TRUE(lock().isLocked());
        EXPECT_EQ(itemTextsShown(), QStringList());
    }
}

TEST_F(WindowLock, AnEditInProgressIsStoredFirst)
{
    editItem(0, 1);
    window->edtLogin->setText("bobby");
    window->mnuLock->trigger();
    EXPECT_TRUE(lock().isLocked());
    EXPECT_EQ(find(*reread(), "Mail B")->Login, "bobby");

    typeEntryPassword(kEntryPassword);
    EXPECT_EQ(window->lblLogin->text(), "bobby");
    EXPECT_FALSE(window->cbModify->isChecked());
}

// An edit the file cannot keep is explained, and the window stays open with
// it so that nothing typed is lost.
// Asked for by the user, the lock gives way to an edit the file cannot
// keep: the message says why, and the user is there to put it right.
TEST_F(WindowLock, ARefusedEditKeepsTheWindowUnlockedWhenTheUserLocks)
{
    editItem(0, 1);
    window->edtLogin->clear();
    fake.messages.clear();
    window->mnuLock->trigger();
    EXPECT_FALSE(lock().isLocked());
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"Title and Login Name and Password should not be empty!"});
    EXPECT_TRUE(window->cbModify->isChecked());
    EXPECT_TRUE(window->Splitter1->isVisible());
}

// A lock no one asked for at that moment (the session's, the idle time's)
// does not wait behind a message while the window stays readable: it locks,
// and the edit comes back as typed after the unlock, with its reason.
TEST_F(WindowLock, ALockWithoutTheUserHoldsAnEditTheFileCannotKeep)
{
    const struct {
        const char* name;
        std::function<void(WindowLock&)> lockIt;
    } ways[] = {
        {"session lock", [](WindowLock& t) { t.fake.sessionLock.sessionLocks(); }},
        {"idle time",
         [](WindowLock& t) {
             Preferences preferences;
             preferences.lockAfterIdleMinutes = 1;
             t.window->applyPreferences(preferences);
             t.fake.clock.advance(60 * 1000);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string stored = reread()->Details[2].Login;
        editItem(0, 1);
        window->edtLogin->clear();
        window->edtURL->setText("https://typed.example");
        fake.messages.clear();
        way.lockIt(*this);
        ASSERT_TRUE(lock().isLocked());
        EXPECT_TRUE(fake.messages.informed.empty()) << "no message while the user is away";
        EXPECT_EQ(itemTextsShown(), QStringList());
        EXPECT_FALSE(accessibleTexts().contains("https://typed.example")) << "nor the typed text";
        EXPECT_EQ(reread()->Details[2].Login, stored) << "nothing stored";

        typeEntryPassword(kEntryPassword);
        ASSERT_FALSE(lock().isLocked());
        EXPECT_TRUE(window->cbModify->isChecked());
        EXPECT_EQ(window->edtLogin->text(), "");
        EXPECT_EQ(window->edtURL->text(), "https://typed.example");
        ASSERT_EQ(fake.messages.informed.size(), 1u);
        EXPECT_NE(fake.messages.informed[0].find("Title and Login Name and Password should not be empty!"),
                  std::string::npos);

        // Held once, a later refusal is told again.
        fake.messages.clear();
        window->modifyMode().btnChgClick();
        EXPECT_EQ(fake.messages.informed,
                  std::vector<std::string>{"Title and Login Name and Password should not be empty!"});
        settle();

        window->edtLogin->setText(QString::fromLatin1(way.name).remove(' '));
        window->modifyMode().btnChgClick();
        EXPECT_EQ(QString::fromStdString(reread()->Details[2].Login), QString::fromLatin1(way.name).remove(' '));
        EXPECT_EQ(reread()->Details[2].URL, "https://typed.example");
        window->applyPreferences(Preferences());
    }
}

// A password copied before the lock goes with it, whichever way the window
// locks, and does not come back with the unlock; the status bar says so.
// What is no password of ours stays: a login, another program's text, and
// a password the user chose to keep (no delay).
TEST_F(WindowLock, ALockTakesACopiedPasswordOffTheClipboard)
{
    const struct {
        const char* name;
        int delaySeconds;
        std::function<void(WindowLock&)> copy;
        std::function<void(WindowLock&)> lockIt;
        const char* left; // on the clipboard while locked
    } cases[] = {
        {"File menu", 20, [](WindowLock& t) { t.window->btnPwCpy->click(); },
         [](WindowLock& t) { t.window->mnuLock->trigger(); }, ""},
        {"session lock", 20, [](WindowLock& t) { t.window->mnuCopyPw->trigger(); },
         [](WindowLock& t) { t.fake.sessionLock.sessionLocks(); }, ""},
        {"idle time", 600,
         [](WindowLock& t) {
             TfrmPwGen& generator = *t.window->generatorAndHelp().frmPwGen;
             generator.edtPw->setText(QStringLiteral("secret1"));
             generator.Button1Click();
         },
         [](WindowLock& t) {
             Preferences preferences;
             preferences.clipboardClearSeconds = 600;
             preferences.lockAfterIdleMinutes = 1;
             t.window->applyPreferences(preferences);
             t.fake.clock.advance(60 * 1000);
         },
         ""},
        {"no delay", 0, [](WindowLock& t) { t.window->btnPwCpy->click(); },
         [](WindowLock& t) { t.window->mnuLock->trigger(); }, "secret1"},
        {"taken by another program", 20,
         [](WindowLock& t) {
             t.window->btnPwCpy->click();
             t.fake.clipboard.takenBy(QStringLiteral("theirs"));
         },
         [](WindowLock& t) { t.window->mnuLock->trigger(); }, "theirs"},
        {"a login", 20, [](WindowLock& t) { t.window->btnLgnCpy->click(); },
         [](WindowLock& t) { t.window->mnuLock->trigger(); }, "alice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences preferences;
        preferences.clipboardClearSeconds = c.delaySeconds;
        window->applyPreferences(preferences);
        select(item(0, 0)); // alice, secret1
        fake.clipboard.clears = 0;
        c.copy(*this);
        ASSERT_NE(fake.clipboard.value, "");

        c.lockIt(*this);
        ASSERT_TRUE(lock().isLocked());
        EXPECT_EQ(fake.clipboard.value, c.left);
        const bool cleared = *c.left == '\0';
        EXPECT_EQ(fake.clipboard.clears, cleared ? 1 : 0);
        EXPECT_EQ(window->statusText() == "The password was cleared from the clipboard.", cleared);

        // The delay running out later finds nothing more to do.
        fake.clock.advance(3600 * 1000);
        typeEntryPassword(kEntryPassword);
        ASSERT_FALSE(lock().isLocked());
        EXPECT_EQ(fake.clipboard.value, c.left);
        EXPECT_EQ(fake.clipboard.clears, cleared ? 1 : 0);
        window->applyPreferences(Preferences());
    }
}

// A new group whose name is being typed is not in the file yet: the lock
// takes its node away with the editor, and no nameless node comes back.
TEST_F(WindowLock, ANewGroupStillBeingNamedGoesWithTheLock)
{
    const int groups = window->treCntn->model()->rowCount();
    window->groupCommands().btnAddGrpClick();
    ASSERT_EQ(window->treCntn->model()->rowCount(), groups + 1);
    fake.sessionLock.sessionLocks();
    ASSERT_TRUE(lock().isLocked());
    typeEntryPassword(kEntryPassword);
    ASSERT_FALSE(lock().isLocked());
    EXPECT_EQ(window->treCntn->model()->rowCount(), groups);
    EXPECT_EQ(reread()->GroupCount, groups);
}

// While locked, the tray's copy and go entries ask for the entry password
// first; a cancelled or wrong one hands out nothing.
TEST_F(WindowLock, TrayCommandsWhileLockedAskFirst)
{
    select(item(0, 0));
    window->mnuLock->trigger();
    // The window that asks is made when first needed, not with the lock.
    EXPECT_TRUE(window->findChildren<TfrmUnlock*>().isEmpty());
    fake.clipboard.value.clear();
    QString typed;
    fake.modal.answer = [&](QDialog& dialog) {
        auto& ask = dynamic_cast<TfrmUnlock&>(dialog);
        if (typed.isNull()) {
            ask.Button2Click();
            return int(QDialog::Rejected);
        }
        ask.edtPw->setText(typed);
        ask.Button1Click();
        return ask.result();
    };

    window->mnuCopyPw->trigger(); // cancelled
    window->mnuGoURL->trigger();  // cancelled
    EXPECT_EQ(fake.modal.shown, (std::vector<QString>{"frmUnlock", "frmUnlock"}));
    EXPECT_EQ(window->findChildren<TfrmUnlock*>().size(), 1);
    EXPECT_EQ(fake.clipboard.value, "");
    EXPECT_TRUE(fake.shell.opened.empty());
    EXPECT_TRUE(lock().isLocked());

    typed = QStringLiteral("wrong");
    fake.messages.clear();
    window->mnuCopyPw->trigger();
    EXPECT_EQ(fake.messages.informed, std::vector<std::string>{"Entry Password Incorrect!"});
    EXPECT_EQ(fake.clipboard.value, "") << "a wrong password hands out nothing";
    EXPECT_TRUE(lock().isLocked());

    typed = QStringLiteral("entry pw");
    window->mnuCopyPw->trigger();
    EXPECT_EQ(fake.clipboard.value, "secret1");
    EXPECT_FALSE(lock().isLocked()) << "the right password opens the window too";
}

// Every dialog closes at once, without a question of its own: a question
// would hold the lock while the window stays readable behind it.
TEST_F(WindowLock, LockingClosesTheWindowsDialogs)
{
    TfrmAddItem& addItem = *window->itemCommands().frmAddItem;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&window->settings(), &addItem}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        addItem.edtTitle->setText("typed"); // Add Item would ask "Discard all your input?"
        ASSERT_TRUE(dialog->isVisible());
        fake.messages.clear();
        window->mnuLock->trigger();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(fake.messages.asked.empty());
        EXPECT_TRUE(lock().isLocked());
        typeEntryPassword(kEntryPassword);
        ASSERT_FALSE(lock().isLocked());
    }
}

TEST_F(WindowLock, NoSessionLockWhenTheSettingIsOff)
{
    Preferences preferences;
    preferences.lockWhenSessionLocks = false;
    window->applyPreferences(preferences);
    fake.sessionLock.sessionLocks();
    EXPECT_FALSE(lock().isLocked());
}

// The idle clock runs on this program's input: a key press starts it anew.
TEST_F(WindowLock, ActivityPutsOffTheIdleLock)
{
    Preferences preferences;
    preferences.lockAfterIdleMinutes = 1;
    window->applyPreferences(preferences);
    fake.clock.advance(50000);
    QTest::keyClick(window->treCntn, Qt::Key_Down);
    fake.clock.advance(50000);
    EXPECT_FALSE(lock().isLocked());
    fake.clock.advance(10000);
    EXPECT_TRUE(lock().isLocked());
}

// A title or a group's name being typed in the tree (F2) is held through
// any lock, shown nowhere meanwhile, and its editor opens again with it.
TEST_F(WindowLock, ANameBeingTypedInTheTreeIsHeldThroughTheLock)
{
    const struct {
        const char* name;
        std::function<void(WindowLock&)> lockIt;
    } ways[] = {
        {"menu", [](WindowLock& t) { t.window->mnuLock->trigger(); }},
        {"session lock", [](WindowLock& t) { t.fake.sessionLock.sessionLocks(); }},
    };
    int round = 0;
    for (const auto& way : ways) {
        for (const bool isGroup : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (isGroup ? ", group" : ", title"));
            // Names that keep their place in the tree.
            const QString typed = QString::fromLatin1(isGroup ? "eShop %1" : "Mail B%1").arg(++round);
            const QModelIndex node = isGroup ? group(1) : item(0, 1);
            select(node);
            window->treCntn->edit(node);
            auto* editor = qobject_cast<QLineEdit*>(window->treCntn->indexWidget(node));
            ASSERT_NE(editor, nullptr);
            editor->setText(typed);
            way.lockIt(*this);
            settle();
            ASSERT_TRUE(lock().isLocked());
            EXPECT_FALSE(accessibleTexts().join('\n').contains(typed)) << "shown while locked";
            EXPECT_EQ(window->treCntn->indexWidget(node), nullptr) << "the editor stayed open";

            typeEntryPassword(kEntryPassword);
            settle();
            ASSERT_FALSE(lock().isLocked());
            const QModelIndex again = isGroup ? group(1) : item(0, 1);
            editor = qobject_cast<QLineEdit*>(window->treCntn->indexWidget(again));
            ASSERT_NE(editor, nullptr) << "the editor did not come back";
            EXPECT_EQ(editor->text(), typed);
            QTest::keyClick(editor, Qt::Key_Return);
            settle();
            EXPECT_EQ(text(isGroup ? group(1) : item(0, 1)), typed);
            const auto stored = reread();
            if (isGroup)
                EXPECT_EQ(QString::fromStdString(stored->Groups[1]), typed);
            else
                EXPECT_EQ(QString::fromStdString(stored->Details[2].Title), typed);
        }
    }
}

// Add Item closed by OK, by Cancel or by the lock, and the generator's last
// password: nothing typed or made stays in a dialog for a screen reader.
TEST_F(WindowLock, NoDialogKeepsWhatWasTypedInIt)
{
    TfrmAddItem& addItem = *window->itemCommands().frmAddItem;
    const auto fill = [&](const char* how) {
        addItem.edtTitle->setText(QStringLiteral("title %1").arg(how));
        addItem.edtLogin->setText(QStringLiteral("login %1").arg(how));
        addItem.edtPw->setText(QStringLiteral("password %1").arg(how));
        addItem.edtURL->setText(QStringLiteral("url %1").arg(how));
    };
    select(group(2));
    fake.modal.answer = [&](QDialog&) {
        fill("by OK");
        addItem.btnOKClick();
        return addItem.result();
    };
    window->itemCommands().btnAddItemClick();
    fake.messages.answers = {true}; // "Discard all your input?"
    fake.modal.answer = [&](QDialog&) {
        fill("by Cancel");
        addItem.btnCancelClick();
        return addItem.result();
    };
    window->itemCommands().btnAddItemClick();
    fake.modal.answer = nullptr;
    ASSERT_NE(find(*reread(), "title by OK"), nullptr);
    for (const char* how : {"by OK", "by Cancel"})
        EXPECT_FALSE(everyWindowsTexts(&addItem).contains(QLatin1String(how))) << how << " after closing";

    addItem.show();
    fill("by the lock");
    TfrmPwGen& generator = *window->generatorAndHelp().frmPwGen;
    generator.show();
    generator.Button2Click();
    const QString generated = generator.edtPw->text();
    ASSERT_FALSE(generated.isEmpty());
    generator.Button3Click();
    ASSERT_TRUE(everyWindowsTexts().contains(generated)) << "the walk no longer sees the generator";
    window->mnuLock->trigger();
    ASSERT_TRUE(lock().isLocked());
    const QString texts = everyWindowsTexts();
    for (const char* how : {"by OK", "by Cancel", "by the lock"})
        EXPECT_FALSE(texts.contains(QLatin1String(how))) << how;
    EXPECT_FALSE(texts.contains(generated)) << "the generator's password";
}

// Only the user's input counts: a focused line edit's blinking cursor, its
// timers and paints, keep no one from being away.
TEST_F(WindowLock, TheProgramsOwnEventsDoNotPutOffTheIdleLock)
{
    Preferences preferences;
    preferences.lockAfterIdleMinutes = 1;
    window->applyPreferences(preferences);
    window->edtKeyword->setFocus();
    ASSERT_TRUE(window->edtKeyword->hasFocus());
    fake.clock.advance(50000);
    QTest::qWait(1500); // the cursor blinks two or three times
    window->edtKeyword->update();
    QCoreApplication::processEvents();
    fake.clock.advance(10000);
    EXPECT_TRUE(lock().isLocked());
}

// The Settings window shows the file's values, writes what is chosen on OK
// and the window follows it at once; Cancel changes nothing.
TEST_F(WindowLock, TheSettingsWindowKeepsThisMachinesPreferences)
{
    Preferences stored;
    stored.clipboardClearSeconds = 25;
    ASSERT_TRUE(WritePreferences(stored).ok());

    EXPECT_TRUE(window->findChildren<TfrmSettings*>().isEmpty()) << "made when first opened";
    TfrmSettings& settings = window->settings();
    bool pressOK = false;
    fake.modal.answer = [&](QDialog&) {
        EXPECT_EQ(settings.edtClearDelay->value(), 25);
        EXPECT_TRUE(settings.cbSessionLock->isChecked());
        EXPECT_EQ(settings.edtIdleMinutes->value(), 0);
        settings.edtClearDelay->setValue(7);
        settings.cbSessionLock->setChecked(false);
        for (const int n : {1, 2}) {
            settings.edtClearDelay->setValue(n);
            settings.edtIdleMinutes->setValue(n);
            EXPECT_EQ(settings.edtClearDelay->text(), n == 1 ? "1 second" : "2 seconds");
            EXPECT_EQ(settings.edtIdleMinutes->text(), n == 1 ? "1 minute idle" : "2 minutes idle");
        }
        settings.edtClearDelay->setValue(7);
        settings.edtIdleMinutes->setValue(2);
        if (pressOK)
            settings.btnOKClick();
        else
            settings.btnCancelClick();
        return settings.result();
    };
    window->mnuSettings->trigger();
    EXPECT_EQ(ReadPreferences().clipboardClearSeconds, 25) << "Cancel keeps the file";

    pressOK = true;
    window->mnuSettings->trigger();
    const Preferences read = ReadPreferences();
    EXPECT_EQ(read.clipboardClearSeconds, 7);
    EXPECT_FALSE(read.lockWhenSessionLocks);
    EXPECT_EQ(read.lockAfterIdleMinutes, 2);
    EXPECT_TRUE(fake.messages.all.empty());

    fake.sessionLock.sessionLocks();
    EXPECT_FALSE(lock().isLocked()) << "the session lock was turned off";
    fake.clock.advance(2 * 60 * 1000);
    EXPECT_TRUE(lock().isLocked()) << "the idle lock was turned on";
    EXPECT_FALSE(QFile::exists(dir.filePath("quillock.conf"))) << "nothing of it in the data folder";
}

} // namespace
