/*
 * Holds the last copied password and a timer made by the clock. passwordCopied starts the timer
 * for the chosen delay, and the timeout, clearAtLock and a running-timer clearNow all end in
 * clear. clear takes the password off the clipboard once and empties copied_, so later calls do
 * nothing. It reports only if the clipboard still held that password.
 */
#include "items/clipboard_clearer.h"

ClipboardClearer::ClipboardClearer(Clipboard& clipboard, Clock& clock)
    : clipboard_(clipboard)
    , timer_(clock.makeTimer())
{
    timer_->timeout = [this] { clear(); };
}

void ClipboardClearer::setDelaySeconds(int seconds)
{
    // A negative delay counts as 0, the never-clear setting.
    delaySeconds_ = seconds < 0 ? 0 : seconds;
    // A password already waiting keeps its time; "never" lets it stay.
    if (delaySeconds_ == 0)
        timer_->stop();
}

void ClipboardClearer::passwordCopied(const QString& password)
{
    copied_ = password;
    if (delaySeconds_ == 0) {
        timer_->stop();
        if (showStatus)
            showStatus(QStringLiteral("Password copied to the clipboard."));
        return;
    }
    // For example, the default 20 seconds starts a 20000 ms timer.
    timer_->start(delaySeconds_ * 1000);
    if (showStatus)
        showStatus(QStringLiteral("Password copied to the clipboard; it will be cleared in %1 %2.")
                       .arg(delaySeconds_)
                       .arg(delaySeconds_ == 1 ? QStringLiteral("second") : QStringLiteral("seconds")));
}

void ClipboardClearer::clearNow()
{
    if (timer_->isActive())
        clear();
    else if (delaySeconds_ == 0 && !copied_.isEmpty())
        clipboard_.keepSecretAfterExit(copied_);
}

void ClipboardClearer::clearAtLock()
{
    if (timer_->isActive())
        clear();
}

void ClipboardClearer::clear()
{
    timer_->stop();
    if (copied_.isEmpty())
        return;
    // Read before clearSecretText, so the status line speaks only when the clipboard still held
    // this password.
    const bool stillOurs = clipboard_.text() == copied_;
    clipboard_.clearSecretText(copied_);
    copied_.clear();
    if (stillOurs && showStatus)
        showStatus(QStringLiteral("The password was cleared from the clipboard."));
}
