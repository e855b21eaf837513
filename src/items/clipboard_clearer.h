#pragma once

#include "platform/clipboard.h"
#include "platform/clock.h"

#include <QString>
#include <functional>
#include <memory>

// Takes a copied password off the clipboard again after a delay, when the
// window locks and when the program ends, unless another program has put
// something there since.
class ClipboardClearer {
public:
    // Long enough to switch to a browser and paste into a second field after
    // a page has loaded; short enough that the password is gone before one
    // walks away from the desk.
    static constexpr int DefaultDelaySeconds = 20;

    ClipboardClearer(Clipboard& clipboard, Clock& clock);

    // 0: a copied password stays until something replaces it.
    void setDelaySeconds(int seconds);
    int delaySeconds() const { return delaySeconds_; }

    // `password` has just been put on the clipboard.
    void passwordCopied(const QString& password);
    // Clears a password that is still there; when the delay is 0 it stays,
    // but is offered to no clipboard manager.
    void clearNow();
    // The window locks: a password still waiting for its delay goes now.
    // With no delay it stays, as the user chose.
    void clearAtLock();
    bool waiting() const { return timer_->isActive(); }

    // What the status bar says about it.
    std::function<void(const QString& text)> showStatus;

private:
    void clear();

    Clipboard& clipboard_;
    std::unique_ptr<Timer> timer_;
    int delaySeconds_ = DefaultDelaySeconds;
    QString copied_;
};
