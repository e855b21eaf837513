#include "items/clipboard_commands.h"

#include "items/item_view.h"
#include "platform/text.h"
#include "storage/item_store.h"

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

ClipboardCommands::ClipboardCommands(Platform& platform, const ItemStore& store, const ItemView& view,
                                     const DetailFields& fields)
    : platform_(platform)
    , store_(store)
    , view_(view)
    , fields_(fields)
    , clearer_(platform.clipboard, platform.clock)
{
}

void ClipboardCommands::btnLgnCpyClick()
{
    copyWholeField(fields_.edtLogin, platform_.clipboard);
}

void ClipboardCommands::btnPwCpyClick()
{
    // The stored password, never the mask or text typed but not committed.
    const int k = view_.shownRecord();
    const QString password = k ? toUiText(store_.record(k).Password) : QString();
    // An empty password copies nothing: the clipboard keeps what it held.
    if (password.isEmpty())
        return;
    platform_.clipboard.setSecretText(password);
    clearer_.passwordCopied(password);
}

void ClipboardCommands::passwordTextCopied(const QString& text)
{
    platform_.clipboard.setSecretText(text);
    clearer_.passwordCopied(text);
}

void ClipboardCommands::mnuURLCopyClick()
{
    copyWholeField(fields_.edtURL, platform_.clipboard);
}

void ClipboardCommands::btnLchClick()
{
    // As typed: nothing trimmed, checked or completed; the result is ignored.
    platform_.shell.open(fields_.edtURL->text());
}

void ClipboardCommands::lblURLClick()
{
    btnLchClick();
}

void ClipboardCommands::mnuLoginCopyClick()
{
    btnLgnCpyClick();
}

void ClipboardCommands::mnuPwCopyClick()
{
    btnPwCpyClick();
}

void ClipboardCommands::mnuCopyLoginClick()
{
    btnLgnCpyClick();
}

void ClipboardCommands::mnuCopyPwClick()
{
    btnPwCpyClick();
}

void ClipboardCommands::mnuURLGoClick()
{
    btnLchClick();
}

void ClipboardCommands::mnuGoURLClick()
{
    btnLchClick();
}

// Paste and clear change only the field: the next commit stores the change.
void ClipboardCommands::mnuLoginPasteClick()
{
    pasteInto(fields_.edtLogin, "Login Name", platform_.clipboard, platform_.messages);
}

void ClipboardCommands::mnuPwPasteClick()
{
    pasteInto(fields_.edtPw, "Password", platform_.clipboard, platform_.messages);
}

void ClipboardCommands::mnuURLPasteClick()
{
    pasteInto(fields_.edtURL, "URL", platform_.clipboard, platform_.messages);
}

void ClipboardCommands::mnuLoginClearClick()
{
    fields_.edtLogin->clear();
}

void ClipboardCommands::mnuPwClearClick()
{
    fields_.edtPw->clear();
}

void ClipboardCommands::mnuURLClearClick()
{
    fields_.edtURL->clear();
}
