#include "platform/secret_line_edit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {

// The events in which the line edit may select text and so take the
// selection over. Asking another program for its selection waits for it,
// so plain typing does not ask.
bool mayPublish(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        return (key->modifiers() & Qt::ShiftModifier) || key->matches(QKeySequence::SelectAll);
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: // only while a button is down: no mouse tracking
    case QEvent::FocusIn:
        return true;
    default:
        return false;
    }
}

} // namespace

// The line edit publishes its selection from inside its own handlers (a
// mouse release, a key); what it published is taken back before the event
// loop can answer another program's request for it, and what the selection
// held before, this program's or another's, is put back.
template <typename F> void SecretLineEdit::withoutPublishing(F&& action, bool mayTakeOver)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->supportsSelection()) {
        action();
        return;
    }
    const bool ownedBefore = clipboard->ownsSelection();
    // Another program's text is asked for only when it may be lost: asking
    // waits for that program.
    const QString before = ownedBefore || mayTakeOver ? clipboard->text(QClipboard::Selection) : QString();
    action();
    if (!clipboard->ownsSelection())
        return;
    const QString now = clipboard->text(QClipboard::Selection);
    if (ownedBefore && now == before)
        return;
    if (!before.isEmpty())
        clipboard->setText(before, QClipboard::Selection);
    else
        clipboard->clear(QClipboard::Selection);
}

void SecretLineEdit::selectForTypingOver()
{
    withoutPublishing([this] { selectAll(); }, true);
}

void SecretLineEdit::copySelection(bool cut)
{
    if (!hasSelectedText())
        return;
    secretCopied(selectedText());
    if (cut && !isReadOnly())
        del();
}

void SecretLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!secretCopied || echoMode() != QLineEdit::Normal) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    // The menu's Copy and Cut take the way the keys take.
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Known by the words the line edit gives them, in the user's language.
    const QString cutText = QCoreApplication::translate("QLineEdit", "Cu&t");
    const QString copyText = QCoreApplication::translate("QLineEdit", "&Copy");
    for (QAction* action : menu->actions()) {
        const bool cut = action->text().startsWith(cutText);
        if (!cut && !action->text().startsWith(copyText))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, cut] { copySelection(cut); });
    }
    menu->popup(event->globalPos());
}

bool SecretLineEdit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && secretCopied && echoMode() == QLineEdit::Normal) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool cut = key->matches(QKeySequence::Cut);
        if ((cut || key->matches(QKeySequence::Copy)) && hasSelectedText()) {
            copySelection(cut);
            event->accept();
            return true;
        }
    }
    bool handled = false;
    withoutPublishing([&] { handled = QLineEdit::event(event); }, mayPublish(event));
    return handled;
}
