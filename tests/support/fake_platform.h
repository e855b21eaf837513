#pragma once

#include "platform/platform.h"

#include <QDialog>
#include <QMenu>
#include <algorithm>
#include <functional>
#include <deque>
#include <string>
#include <vector>

// Recording doubles of the window system's services.

class FakeMessages : public Messages {
public:
    void inform(const std::string& text) override { informed.push_back(text); all.push_back(text); }
    void error(const std::string& text) override { errors.push_back(text); all.push_back(text); }
    bool ask(const std::string& question) override
    {
        asked.push_back(question);
        all.push_back(question);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void beep() override { ++beeps; all.push_back("<beep>"); }
    void clear() { informed.clear(); errors.clear(); asked.clear(); all.clear(); beeps = 0; }

    std::vector<std::string> informed, errors, asked;
    std::vector<std::string> all; // every box and beep, in order
    std::deque<bool> answers;     // answers to ask(); No when none is left
    int beeps = 0;
};

class FakeClipboard : public Clipboard {
public:
    void setSecretText(const QString& t) override { value = t; ours = true; ++copies; }
    QString text() const override { return value; }
    void clearSecretText(const QString& t) override
    {
        if (ours && value == t)
            value.clear(), ++clears;
    }
    void keepSecretAfterExit(const QString& t) override { keptAfterExit.push_back(t); }
    std::vector<QString> keptAfterExit;
    // Another program puts text on the clipboard.
    void takenBy(const QString& t) { value = t; ours = false; }
    QString value;
    bool ours = false; // the value is what setSecretText put there
    int copies = 0;
    int clears = 0;
};

class FakeShell : public Shell {
public:
    bool open(const QString& what) override { opened.push_back(what); return result; }
    std::vector<QString> opened;
    bool result = true;
};

class FakeTray : public Tray {
public:
    bool add(const QString& iconFile, const QString& tip, QString* reason) override
    {
        addedIcon = iconFile;
        addedTip = tip;
        if (!available) {
            if (reason)
                *reason = "Cannot open file \"" + iconFile + "\"";
            return false;
        }
        if (!notificationArea)
            return false;
        shown = true;
        return true;
    }
    void remove() override { shown = false; ++removals; }
    bool isShown() const override { return shown; }
    void setMessageHandler(std::function<void(int)> h) override { handler = std::move(h); }
    void setMenu(QMenu* m) override { menu = m; }
    void send(int message) { if (handler) handler(message); }

    bool available = true;        // the icon file can be loaded
    bool notificationArea = true; // the desktop can show it
    bool shown = false;
    int removals = 0;
    QString addedIcon, addedTip;
    std::function<void(int)> handler;
    QMenu* menu = nullptr;
};

class FakeTaskbar : public Taskbar {
public:
    void hideButton(QWidget*) override { buttonShown = false; ++hides; }
    void showButton(QWidget*) override { buttonShown = true; ++shows; }
    bool buttonShown = true;
    int hides = 0, shows = 0;
};

class FakeSaveFileChooser : public SaveFileChooser {
public:
    QString choose(QWidget*, const QString& folder, const QString& name, const QString& defaultSuffix) override
    {
        asked.push_back({folder, name, defaultSuffix});
        if (answers.empty())
            return QString();
        const QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Answered from the same list; the request has no name or suffix.
    QString chooseToOpen(QWidget* parent, const QString& folder) override
    {
        return choose(parent, folder, QString(), QString());
    }
    struct Request {
        QString folder, name, defaultSuffix;
    };
    std::vector<Request> asked;
    std::deque<QString> answers; // paths chosen; cancelled when none is left
};

// Shows a modal window with the toolkit, as the program does, unless a test
// answers it: then `answer` fills in what a person would and gives the
// result, with no event loop.
class FakeModalWindows : public ModalWindows {
public:
    int show(QDialog& dialog) override
    {
        shown.push_back(dialog.objectName());
        return answer ? answer(dialog) : dialog.exec();
    }
    std::function<int(QDialog&)> answer;
    std::vector<QString> shown; // object names, in order
};

// A clock that moves only when the test says so.
class FakeClock : public Clock {
public:
    class FakeTimer : public Timer {
    public:
        explicit FakeTimer(FakeClock& clock) : clock_(clock) { clock_.timers_.push_back(this); }
        ~FakeTimer() override { clock_.timers_.erase(std::find(clock_.timers_.begin(), clock_.timers_.end(), this)); }
        void start(int ms) override { due_ = clock_.now + ms; active_ = true; }
        void stop() override { active_ = false; }
        bool isActive() const override { return active_; }

    private:
        friend class FakeClock;
        FakeClock& clock_;
        long long due_ = 0;
        bool active_ = false;
    };

    std::unique_ptr<Timer> makeTimer() override { return std::make_unique<FakeTimer>(*this); }
    // Moves the clock on, firing every timer that falls due on the way, in order.
    void advance(long long ms)
    {
        const long long end = now + ms;
        for (;;) {
            FakeTimer* next = nullptr;
            for (FakeTimer* t : timers_)
                if (t->active_ && t->due_ <= end && (!next || t->due_ < next->due_))
                    next = t;
            if (!next)
                break;
            now = next->due_;
            next->active_ = false;
            if (next->timeout)
                next->timeout();
        }
        now = end;
    }
    long long now = 0; // milliseconds

private:
    std::vector<FakeTimer*> timers_;
};

class FakeSessionLockWatch : public SessionLockWatch {
public:
    void setLockedHandler(std::function<void()> h) override { handler = std::move(h); }
    void sessionLocks() { if (handler) handler(); }
    std::function<void()> handler;
};

struct FakePlatform {
    FakeMessages messages;
    FakeClipboard clipboard;
    FakeShell shell;
    FakeTray tray;
    FakeTaskbar taskbar;
    FakeSaveFileChooser saveDialog;
    FakeModalWindows modal;
    FakeClock clock;
    FakeSessionLockWatch sessionLock;
    Platform platform{messages, clipboard, shell, tray, taskbar, saveDialog, modal, clock, sessionLock};
};
