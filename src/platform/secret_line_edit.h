#pragma once

#include <QLineEdit>
#include <functional>

// A line edit that may show a secret in clear and never hands it to the
// window system's primary selection (X11, Wayland), from which a middle
// click would paste it anywhere, without the hint that keeps clipboard
// histories from storing it. Selecting still works, for typing over.
class SecretLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // Selects the whole text, as a place to type over.
    void selectForTypingOver();

    // Copy and Cut hand the selected text here instead of to the clipboard
    // directly, so that it goes there as a secret that is cleared later.
    std::function<void(const QString&)> secretCopied;

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void copySelection(bool cut);
    template <typename F> void withoutPublishing(F&& action, bool mayTakeOver);
};
