// Copying the selected item's values to the clipboard, pasting into and
// clearing the detail fields, and opening the web address.
#include "mainwindow/tfrm_main.h"

#include "platform/text.h"

#include <QLineEdit>

namespace {

// Selects the whole field and copies it. An empty selection copies nothing:
// the clipboard keeps what it held.
void copyWholeField(QLineEdit* field, Clipboard& clipboard)
{
    field->selectAll();
    if (!field->text().isEmpty())
        clipboard.setSecretText(field->text());
}

// Inserts the clipboard's text at the caret, unless the files' code page
// cannot keep one of its characters: then nothing is pasted.
void pasteInto(QLineEdit* field, const char* fieldName, const Clipboard& clipboard, Messages& messages)
{
    const QString text = clipboard.text();
    const std::string refusal = unheldTextRefusal(fieldName, text);
    if (!refusal.empty()) {
        messages.inform(refusal);
        return;
    }
    field->insert(text);
}

} // namespace

void TfrmMain::btnLgnCpyClick()
{
    copyWholeField(edtLogin, platform_.clipboard);
}

void TfrmMain::btnPwCpyClick()
{
    // The stored password, never the mask or text typed but not committed.
    copyWholeField(edtHide, platform_.clipboard);
}

void TfrmMain::mnuURLCopyClick()
{
    copyWholeField(edtURL, platform_.clipboard);
}

void TfrmMain::btnLchClick()
{
    // As typed: nothing trimmed, checked or completed; the result is ignored.
    platform_.shell.open(edtURL->text());
}

void TfrmMain::lblURLClick()
{
    btnLchClick();
}

void TfrmMain::mnuLoginCopyClick()
{
    btnLgnCpyClick();
}

void TfrmMain::mnuPwCopyClick()
{
    btnPwCpyClick();
}

void TfrmMain::mnuCopyLoginClick()
{
    btnLgnCpyClick();
}

void TfrmMain::mnuCopyPwClick()
{
    btnPwCpyClick();
}

void TfrmMain::mnuURLGoClick()
{
    btnLchClick();
}

void TfrmMain::mnuGoURLClick()
{
    btnLchClick();
}

// Paste and clear change only the field: the next commit stores the change.
void TfrmMain::mnuLoginPasteClick()
{
    pasteInto(edtLogin, "Login Name", platform_.clipboard, platform_.messages);
}

void TfrmMain::mnuPwPasteClick()
{
    pasteInto(edtPw, "Password", platform_.clipboard, platform_.messages);
}

void TfrmMain::mnuURLPasteClick()
{
    pasteInto(edtURL, "URL", platform_.clipboard, platform_.messages);
}

void TfrmMain::mnuLoginClearClick()
{
    edtLogin->clear();
}

void TfrmMain::mnuPwClearClick()
{
    edtPw->clear();
}

void TfrmMain::mnuURLClearClick()
{
    edtURL->clear();
}
