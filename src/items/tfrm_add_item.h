#pragma once

#include "platform/platform.h"
#include "storage/item_store.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The add-item dialog (created hidden at start, reused for the whole run).
// After it closed with OK the caller reads the fields directly.
class TfrmAddItem : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddItem(Platform& platform, QWidget* parent = nullptr);

    static constexpr const char* EmptyFieldsMessage = "Title and Login Name and Password should not be empty!";
    static constexpr const char* DiscardQuestion = "Discard all your input?";
    // The info file ends a description at a line "</Dscp>": a description
    // it could not read back is refused at OK.
    static constexpr const char* UnstorableLineMessage =
        "A description line cannot read \"</Dscp>\": the info file uses that line to end the "
        "description. Please change that line.";

    QLabel* lblGroup;
    QLineEdit* edtTitle;
    QLineEdit* edtLogin;
    QLineEdit* edtPw; // a secret field: copies go through secretCopied, never to the primary selection
    QLineEdit* edtURL;
    QPlainTextEdit* memoDscp;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnClear;
    QPushButton* btnRandom;

    // Set from opening until OK accepts the input: tells a close request
    // that comes from OK from any other.
    bool InputPending = false;

    // The group the new item joins, shown when the dialog opens.
    QString groupName;
    // A password made with the generator window's settings, for Random;
    // none means Random does nothing.
    std::function<QString()> passwordGenerator;
    // Puts a password copied from its field on the clipboard as a secret
    // that is taken off again later; without it nothing is copied.
    std::function<void(const QString&)> secretCopied;

    void FormActivate();
    void btnOKClick();
    void btnCancelClick();
    // Whether a close request may close the dialog; sets the result it
    // closes with.
    bool FormCloseQuery();
    void btnClearClick();
    void btnRandomClick();

    // The lines of the description, as the record stores them.
    std::vector<std::string> descriptionLines() const;
    // What the fields hold, as the record stores it; wiped when it goes.
    ItemFields typedFields() const;

    // Wipes and empties every field: nothing typed stays for a screen
    // reader or in memory once the caller has taken what it needs.
    void forget();

    // Asks to close, as the close box does.
    void requestClose();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Platform& platform_;
};
