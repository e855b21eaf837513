/*
 * Sets the wait cursor and disables the given controls, noting each one's enabled state and the
 * focused widget; the destructor puts them back and pops the cursor.
 */
#include "platform/busy.h"

#include <QApplication>
#include <QCursor>

Busy::Busy(std::initializer_list<QWidget*> controls)
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    focus_ = QApplication::focusWidget();
    for (QWidget* control : controls) {
        if (!control)
            continue;
        // Null controls are skipped; the stored state is restored only if the control still
        // exists.
        controls_.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
    }
    // Painted now: the event loop does not run until the step is done.
    for (const auto& control : controls_)
        if (control.first->isVisible())
            control.first->repaint();
}

Busy::~Busy()
{
    for (const auto& [control, enabled] : controls_)
        if (control)
            control->setEnabled(enabled);
    if (focus_ && focus_->isVisible() && focus_->isEnabled() && QApplication::focusWidget() != focus_)
        focus_->setFocus();
    QApplication::restoreOverrideCursor();
}
