#pragma once

#include "items/clipboard_clearer.h"
#include "platform/platform.h"

class ItemStore;
class ItemView;
class QLineEdit;

// The detail fields the clipboard commands read and change.
struct DetailFields {
    QLineEdit* edtLogin = nullptr;
    QLineEdit* edtPw = nullptr;
    QLineEdit* edtURL = nullptr;
};

// Copying the selected item's values to the clipboard, pasting into and
// clearing the detail fields, and opening the web address. The password
// comes from the store, as the shown item holds it: never from a field.
class ClipboardCommands {
public:
    ClipboardCommands(Platform& platform, const ItemStore& store, const ItemView& view, const DetailFields& fields);

    void btnLgnCpyClick();
    void btnPwCpyClick();
    // Part of a password copied from its field by the keyboard's Copy or Cut.
    void passwordTextCopied(const QString& text);
    void btnLchClick();
    void lblURLClick();
    void mnuLoginCopyClick();
    void mnuLoginPasteClick();
    void mnuLoginClearClick();
    void mnuPwCopyClick();
    void mnuPwPasteClick();
    void mnuPwClearClick();
    void mnuURLCopyClick();
    void mnuURLPasteClick();
    void mnuURLGoClick();
    void mnuURLClearClick();
    void mnuCopyLoginClick();
    void mnuCopyPwClick();
    void mnuGoURLClick();

    // Takes a copied password off the clipboard again.
    ClipboardClearer& clearer() { return clearer_; }

private:
    Platform& platform_;
    const ItemStore& store_;
    const ItemView& view_;
    DetailFields fields_;
    ClipboardClearer clearer_;
};
