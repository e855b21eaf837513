#pragma once

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

// No button of the windows is the default, but Enter on a button that has
// the focus presses it, as Space does. True when it did; Enter in a field
// (or on a check box) is left to the window.
inline bool pressFocusedButtonOnEnter(QWidget* window, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget* focused = window->focusWidget();
    QAbstractButton* button = qobject_cast<QPushButton*>(focused);
    if (!button)
        button = qobject_cast<QToolButton*>(focused);
    if (!button || !button->isEnabled())
        return false;
    event->accept();
    button->click();
    return true;
}
