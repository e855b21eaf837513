/*
 * A reusable modal dialog for typing a new item, built once with fixed pixel geometry and no
 * layout. Each show that the program asks for runs FormActivate, which empties the fields and sets
 * InputPending. OK checks the input and then clears InputPending, and every way of closing (OK,
 * Cancel, the close box, reject) goes through requestClose. requestClose asks FormCloseQuery
 * whether to close and with which result. The caller reads typedFields after the dialog closes,
 * then calls forget to wipe the fields.
 */
#include "items/tfrm_add_item.h"

#include "platform/focused_button.h"
#include "platform/fonts.h"
#include "platform/guard.h"
#include "platform/memo_text.h"
#include "platform/secret_line_edit.h"
#include "platform/forget_text.h"
#include "platform/text.h"
#include "storage/item_rules.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <limits>

TfrmAddItem::TfrmAddItem(Platform& platform, QWidget* parent)
    : QDialog(parent)
    , platform_(platform)
{
    setObjectName(QStringLiteral("frmAddItem"));
    setWindowTitle(QStringLiteral("Add Item"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Every child below is placed by absolute coordinates inside this 536 by 392 area.
    setFixedSize(536, 392);
    move(226, 146);
    setFont(pixelFont(font(), 11));
    const QFont labelFont = pixelFont(font(), 13);

    // Makes a caption in the larger label font, sized to its text and owned by the dialog. A buddy
    // ties the caption to the field it names.
    auto label = [&](const char* text, int x, int y, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setFont(labelFont);
        l->adjustSize();
        l->move(x, y);
        if (buddy)
            l->setBuddy(buddy);
        return l;
    };

    edtTitle = new QLineEdit(this);
    edtTitle->setGeometry(104, 40, 409, 21);
    edtLogin = new QLineEdit(this);
    edtLogin->setGeometry(104, 72, 409, 21);
    auto* secretField = new SecretLineEdit(this);
    // Forwards to the dialog's own secretCopied at the moment of the copy, so the caller may set
    // that member after construction. While it is empty, a copy goes nowhere.
    secretField->secretCopied = [this](const QString& text) {
        if (secretCopied)
            secretCopied(text);
    };
    edtPw = secretField;
    edtPw->setGeometry(104, 104, 329, 21);
    edtURL = new QLineEdit(this);
    edtURL->setGeometry(104, 136, 409, 21);
    memoDscp = new QPlainTextEdit(this);
    memoDscp->setGeometry(16, 192, 497, 145);
    memoDscp->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoDscp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoDscp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoDscp->setTabChangesFocus(true);
    for (QWidget* field : {static_cast<QWidget*>(edtTitle), static_cast<QWidget*>(edtLogin),
                           static_cast<QWidget*>(edtPw), static_cast<QWidget*>(edtURL),
                           static_cast<QWidget*>(memoDscp)})
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
    // No length limit: a line edit would cut a pasted or generated value at
    // 32767 characters without a word.
    for (QLineEdit* field : {edtTitle, edtLogin, edtPw, edtURL})
        field->setMaxLength(std::numeric_limits<int>::max());

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setGeometry(16, 352, 97, 25);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(408, 352, 105, 25);
    btnClear = new QPushButton(QStringLiteral("Clear All"), this);
    btnClear->setGeometry(208, 352, 97, 25);
    btnRandom = new QPushButton(QStringLiteral("Random"), this);
    btnRandom->setGeometry(448, 104, 65, 21);
    btnRandom->setToolTip(QStringLiteral("Get Random Password"));
    // Neither Enter nor Escape accepts or cancels: no default button.
    for (QPushButton* b : {btnOK, btnCancel, btnClear, btnRandom}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    lblGroup = new QLabel(this);
    lblGroup->setFont(labelFont);
    // The group's name as typed: a name that looks like markup is no markup.
    lblGroup->setTextFormat(Qt::PlainText);
    lblGroup->setGeometry(104, 16, 409, 17);
    label("Group Name", 16, 16, nullptr);
    label("Title", 64, 40, edtTitle);
    label("Login Name", 20, 72, edtLogin);
    label("Password", 32, 104, edtPw);
    label("URL", 64, 136, edtURL); // level with its field, as the other captions are
    label("Description", 16, 168, memoDscp);

    // Fields from top to bottom, then the bottom buttons, with Random last even though it sits
    // beside the password.
    setTabOrder(edtTitle, edtLogin);
    setTabOrder(edtLogin, edtPw);
    setTabOrder(edtPw, edtURL);
    setTabOrder(edtURL, memoDscp);
    setTabOrder(memoDscp, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnClear);
    setTabOrder(btnClear, btnRandom);

    Messages& messages = platform_.messages;
    // Each button's handler runs through guarded with the platform's messages, as the show and
    // close handlers below do.
    connect(btnOK, &QPushButton::clicked, this, [this, &messages] { guarded(messages, [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this, &messages] { guarded(messages, [this] { btnCancelClick(); }); });
    connect(btnClear, &QPushButton::clicked, this, [this, &messages] { guarded(messages, [this] { btnClearClick(); }); });
    connect(btnRandom, &QPushButton::clicked, this, [this, &messages] { guarded(messages, [this] { btnRandomClick(); }); });
}

void TfrmAddItem::FormActivate()
{
    // Runs on every show because the dialog is reused: it shows the caller's current groupName and
    // drops whatever the last use left. InputPending makes any close other than OK go through
    // FormCloseQuery's checks.
    lblGroup->setText(groupName);
    edtTitle->clear();
    edtLogin->clear();
    edtPw->clear();
    edtURL->clear();
    memoDscp->clear();
    InputPending = true;
    edtTitle->setFocus();
}

// The checks run in order and stop at the first failure. First the three required fields, then
// each field's own check in screen order, focusing the field that failed, then CheckItemFields
// over the whole record. For example, a Title of " " passes the first check.
void TfrmAddItem::btnOKClick()
{
    // A single blank counts as text: nothing is trimmed.
    if (edtLogin->text().isEmpty() || edtPw->text().isEmpty() || edtTitle->text().isEmpty()) {
        platform_.messages.beep();
        platform_.messages.inform(EmptyFieldsMessage);
        return;
    }
    const struct {
        const char* name;
        QWidget* field;
    } namedFields[] = {{"Title", edtTitle}, {"Login Name", edtLogin}, {"Password", edtPw},
                       {"URL", edtURL},     {"Description", memoDscp}};
    for (const auto& f : namedFields) {
        // The description is checked as the whole editor. The other entries are all line edits,
        // which makes the cast hold.
        const std::string refusal = f.field == memoDscp
            ? unheldMemoRefusal(f.name, *memoDscp)
            : typedLineRefusal(f.name, static_cast<QLineEdit*>(f.field)->text());
        if (!refusal.empty()) {
            platform_.messages.beep();
            platform_.messages.inform(refusal);
            f.field->setFocus();
            return;
        }
    }
    const ItemFields typed = typedFields();
    const Refusal refusal = CheckItemFields(typed.Title, typed.Login, typed.Password, typed.URL, typed.Dscp);
    if (refusal != Refusal::None) {
        platform_.messages.beep();
        platform_.messages.inform(RefusalMessage(refusal));
        // Whatever CheckItemFields refuses, focus lands on the description.
        memoDscp->setFocus();
        return;
    }
    // Cleared first so that FormCloseQuery takes its first branch and closes with Accepted without
    // asking.
    InputPending = false;
    setResult(QDialog::Accepted);
    requestClose();
}

void TfrmAddItem::btnCancelClick()
{
    requestClose();
}

bool TfrmAddItem::FormCloseQuery()
{
    // Only OK clears InputPending, so this branch means the input was accepted.
    if (!InputPending) {
        setResult(QDialog::Accepted);
        return true;
    }
    // The URL and the description alone are not worth a question.
    if (edtTitle->text().isEmpty() && edtLogin->text().isEmpty() && edtPw->text().isEmpty()) {
        setResult(QDialog::Rejected);
        return true;
    }
    platform_.messages.beep();
    // Answering no returns false, so requestClose leaves the dialog open with what was typed.
    if (platform_.messages.ask(DiscardQuestion)) {
        setResult(QDialog::Rejected);
        return true;
    }
    return false;
}

void TfrmAddItem::btnClearClick()
{
    edtTitle->clear();
    edtLogin->clear();
    edtPw->clear();
    edtURL->clear();
    memoDscp->clear();
}

void TfrmAddItem::btnRandomClick()
{
    if (passwordGenerator)
        edtPw->setText(passwordGenerator());
}

void TfrmAddItem::forget()
{
    // Call this only after typedFields has been read: afterwards every field is empty.
    for (QLineEdit* field : {edtTitle, edtLogin, edtPw, edtURL})
        ForgetText(*field);
    ForgetText(*memoDscp);
}

std::vector<std::string> TfrmAddItem::descriptionLines() const
{
    return memoLines(*memoDscp);
}

ItemFields TfrmAddItem::typedFields() const
{
    // Each made in its place: a temporary moved in would leave its bytes.
    return ItemFields{fromUiText(edtTitle->text()), fromUiText(edtLogin->text()), fromUiText(edtPw->text()),
                      fromUiText(edtURL->text()), descriptionLines()};
}

void TfrmAddItem::requestClose()
{
    // done ends the modal run with the result FormCloseQuery has just set.
    if (FormCloseQuery())
        done(result());
}

void TfrmAddItem::reject()
{
    // QDialog's own reject requests now ask like Cancel does instead of closing at once.
    requestClose();
}

void TfrmAddItem::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window. Only a show the program asks for resets the fields, so restoring keeps what was
    // typed.
    if (!event->spontaneous())
        guarded(platform_.messages, [this] { FormActivate(); });
}

void TfrmAddItem::closeEvent(QCloseEvent* event)
{
    // The close box and the system menu's Close ask like Cancel does.
    event->ignore();
    guarded(platform_.messages, [this] { requestClose(); });
}

void TfrmAddItem::keyPressEvent(QKeyEvent* event)
{
    // Escape is accepted and dropped before QDialog::keyPressEvent could turn it into reject, so
    // the key does nothing here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Enter goes to pressFocusedButtonOnEnter first; only keys it does not take reach QDialog's
    // handling.
    if (!pressFocusedButtonOnEnter(this, event))
        QDialog::keyPressEvent(event);
}
