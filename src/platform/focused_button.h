#pragma once

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

// No button of the dialogs is the default, but Enter on a button that has
// the focus presses it, as Space does. True when it did; Enter in a field
// is left to the dialog.
inline bool pressFocusedButtonOnEnter(QWidget* dialog, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    auto* button = qobject_cast<QPushButton*>(dialog->focusWidget());
    if (!button || !button->isEnabled())
        return false;
    event->accept();
    button->click();
    return true;
}
