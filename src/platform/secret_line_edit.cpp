#include "platform/secret_line_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

// The line edit publishes its selection from inside its own handlers (a
// mouse release, a key); what it published is taken back before the event
// loop can answer another program's request for it.
template <typename F> void SecretLineEdit::withoutPublishing(F&& action)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->supportsSelection()) {
        action();
        return;
    }
    const bool ownedBefore = clipboard->ownsSelection();
    const QString before = ownedBefore ? clipboard->text(QClipboard::Selection) : QString();
    action();
    if (!clipboard->ownsSelection())
        return;
    const QString now = clipboard->text(QClipboard::Selection);
    if (ownedBefore && now == before)
        return;
    if (ownedBefore)
        clipboard->setText(before, QClipboard::Selection);
    else
        clipboard->clear(QClipboard::Selection);
}

void SecretLineEdit::selectForTypingOver()
{
    withoutPublishing([this] { selectAll(); });
}

bool SecretLineEdit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && secretCopied && echoMode() == QLineEdit::Normal) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool cut = key->matches(QKeySequence::Cut);
        if ((cut || key->matches(QKeySequence::Copy)) && hasSelectedText()) {
            secretCopied(selectedText());
            if (cut && !isReadOnly())
                del();
            event->accept();
            return true;
        }
    }
    bool handled = false;
    withoutPublishing([&] { handled = QLineEdit::event(event); });
    return handled;
}
