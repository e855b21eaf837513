#pragma once

class QDialog;

// Shows the program's own modal windows (the add dialog, the generator, the
// about box, the change of the entry password). The program shows them with
// the toolkit; tests may answer them in its place, as they answer messages.
class ModalWindows {
public:
    virtual ~ModalWindows() = default;
    // Shows `dialog` until it closes; returns its result (QDialog::Accepted
    // or QDialog::Rejected).
    virtual int show(QDialog& dialog) = 0;
};

class QtModalWindows : public ModalWindows {
public:
    int show(QDialog& dialog) override;
};
