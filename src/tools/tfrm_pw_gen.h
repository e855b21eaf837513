#pragma once

#include "platform/platform.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The password generator (created hidden at start, reused for the whole run).
// Closing only hides it: ticks, lengths and the last password stay.
class TfrmPwGen : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPwGen(Platform& platform, QWidget* parent = nullptr);

    // The refusals of Generate.
    static constexpr const char* LengthError = "Password length error! Enter numbers larger than 0 only.";
    static constexpr const char* NoClassError = "Please tick at least one kind of allowed characters.";
    // Longer passwords no site takes, and a huge length would freeze the
    // window and use up the memory.
    static constexpr int MaxLength = 1024;
    static constexpr const char* TooLongError =
        "Password length error! A password can be at most 1024 characters long.";

    QGroupBox* GroupBox1;
    QCheckBox* cbCapLetter;
    QCheckBox* cbLowLetter;
    QCheckBox* cbDigit;
    QGroupBox* GroupBox2;
    QLineEdit* edtMin;
    QLineEdit* edtMax;
    QLabel* lblPassword;
    QLineEdit* edtPw; // a secret field: copies go through secretCopied, never to the primary selection
    QPushButton* Button2; // Generate
    QPushButton* Button1; // Copy&Exit
    QPushButton* Button3; // Exit

    void Button2Click(); // Generate
    void Button1Click(); // Copy&Exit
    void Button3Click(); // Exit

    // Puts a copied password on the clipboard as a secret that is taken off
    // again later; without it the copy stays.
    std::function<void(const QString&)> secretCopied;

    // Runs Generate with the window's present settings, shown or not, and
    // returns the password field: the new password, or what the field held
    // before when Generate refused.
    QString GeneratePassword();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void copySecret(const QString& text);

    Platform& platform_;
};
