/*
 * Builds the password generator window: three ticked character classes, a minimum and a maximum
 * length field, a secret password field, and Generate, Copy&Exit and Exit buttons whose clicks
 * each run inside guarded with the platform's messages. Generate checks the two lengths and the
 * classes, gets a length for them from the system random generator, and writes a password of that
 * length into the field. Every copy, from Copy&Exit or from the field itself, goes through
 * copySecret. GeneratePassword runs Generate without showing the window and returns the field.
 */
#include "tools/tfrm_pw_gen.h"

#include "platform/focused_button.h"
#include "platform/fonts.h"
#include "platform/guard.h"
#include "platform/secret_line_edit.h"
#include "platform/text.h"
#include "tools/password_generator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <limits>

TfrmPwGen::TfrmPwGen(Platform& platform, QWidget* parent)
    : QDialog(parent)
    , platform_(platform)
{
    setObjectName(QStringLiteral("frmPwGen"));
    setWindowTitle(QStringLiteral("Password Generator"));

    GroupBox1 = new QGroupBox(QStringLiteral("Allowed characters"), this);
    GroupBox1->setFont(weightedFont(GroupBox1->font(), true));
    cbCapLetter = new QCheckBox(QStringLiteral("UpperCase Letters"), GroupBox1);
    cbLowLetter = new QCheckBox(QStringLiteral("Lower Letters"), GroupBox1);
    cbDigit = new QCheckBox(QStringLiteral("0--9"), GroupBox1);
    auto* classes = new QVBoxLayout(GroupBox1);
    // Qt passes a parent's font on to its children, so each box is set back from the dialog's own
    // font; otherwise the group's bold font would reach them. All three start ticked, so Generate
    // works at once.
    for (QCheckBox* box : {cbCapLetter, cbLowLetter, cbDigit}) {
        box->setFont(weightedFont(font(), false)); // the caption is bold, the boxes are not
        box->setChecked(true);
        classes->addWidget(box);
    }

    GroupBox2 = new QGroupBox(QStringLiteral("Password Length"), this);
    GroupBox2->setFont(weightedFont(GroupBox2->font(), true));
    // These defaults are the same values Generate writes back into an emptied field.
    edtMin = new QLineEdit(QStringLiteral("6"), GroupBox2);
    edtMax = new QLineEdit(QStringLiteral("8"), GroupBox2);
    auto* lblMin = new QLabel(QStringLiteral("Minimum"), GroupBox2);
    auto* lblMax = new QLabel(QStringLiteral("Maximum"), GroupBox2);
    auto* lengths = new QGridLayout(GroupBox2);
    for (QWidget* w : {static_cast<QWidget*>(edtMin), static_cast<QWidget*>(edtMax),
                       static_cast<QWidget*>(lblMin), static_cast<QWidget*>(lblMax)})
        w->setFont(weightedFont(font(), false));
    lblMin->setBuddy(edtMin);
    lblMax->setBuddy(edtMax);
    lengths->addWidget(lblMin, 0, 0);
    lengths->addWidget(edtMin, 0, 1);
    lengths->addWidget(lblMax, 1, 0);
    lengths->addWidget(edtMax, 1, 1);
    lengths->setRowStretch(2, 1);

    lblPassword = new QLabel(QStringLiteral("Password"), this);
    lblPassword->setFont(weightedFont(lblPassword->font(), true));
    auto* secretField = new SecretLineEdit(this);
    // A copy made inside the field itself takes the same road as Copy&Exit, so secretCopied
    // applies to it too.
    secretField->secretCopied = [this](const QString& text) { copySecret(text); };
    edtPw = secretField;
    // There is no upper limit on the length: a line edit would cut a longer
    // password at 32767 characters.
    edtPw->setMaxLength(std::numeric_limits<int>::max());
    edtPw->setMinimumWidth(320);
    lblPassword->setBuddy(edtPw);

    Button2 = new QPushButton(QStringLiteral("Generate"), this);
    // The doubled ampersand shows one ampersand: the caption reads Copy&Exit and has no shortcut
    // letter.
    Button1 = new QPushButton(QStringLiteral("Copy&&Exit"), this);
    Button3 = new QPushButton(QStringLiteral("Exit"), this);
    for (QPushButton* b : {Button2, Button1, Button3}) {
        b->setFont(weightedFont(b->font(), true));
        // No button becomes the default when it gets focus; Enter is handled by keyPressEvent
        // instead.
        b->setAutoDefault(false);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addWidget(GroupBox2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(lblPassword);
    main->addWidget(edtPw);
    main->addLayout(buttons);
    main->addStretch(1);

    Messages& messages = platform_.messages;
    connect(Button2, &QPushButton::clicked, this, [this, &messages] { guarded(messages, [this] { Button2Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this, &messages] { guarded(messages, [this] { Button1Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this, &messages] { guarded(messages, [this] { Button3Click(); }); });
}

void TfrmPwGen::Button2Click()
{
    // An emptied field gets its first value back, visibly; blanks are text.
    if (edtMin->text().isEmpty())
        edtMin->setText(QStringLiteral("6"));
    if (edtMax->text().isEmpty())
        edtMax->setText(QStringLiteral("8"));

    // "0", or a text ParseLengthText cannot read, gives LengthError, and "2000" gives
    // TooLongError; "0" with "2000" gives LengthError, since that test comes first. A minimum
    // above the maximum is not refused here.
    const std::optional<int32_t> minimum = ParseLengthText(edtMin->text());
    const std::optional<int32_t> maximum = ParseLengthText(edtMax->text());
    if (!minimum || !maximum || *minimum <= 0 || *maximum <= 0) {
        platform_.messages.inform(LengthError);
        return;
    }
    if (*minimum > MaxLength || *maximum > MaxLength) {
        platform_.messages.inform(TooLongError);
        return;
    }

    PasswordClasses classes;
    classes.upper = cbCapLetter->isChecked();
    classes.lower = cbLowLetter->isChecked();
    classes.digits = cbDigit->isChecked();
    if (!classes.any()) {
        platform_.messages.inform(NoClassError);
        return;
    }

    // The operating system's entropy: a clock seed would repeat a password
    // within one clock tick and let anyone who knows the time redo it.
    QRandomGenerator& random = *QRandomGenerator::system();
    // generateDouble gives a value in [0, 1), which PasswordLengthFor turns into a length for the
    // two bounds.
    const int64_t length = PasswordLengthFor(*minimum, *maximum, random.generateDouble());
    edtPw->setText(toUiText(RandomPassword(length, classes, random)));
}

void TfrmPwGen::Button1Click()
{
    edtPw->selectAll();
    // An empty selection copies nothing: the clipboard keeps what it held.
    if (!edtPw->text().isEmpty())
        copySecret(edtPw->text());
    // Exit and Copy&Exit both end in accept, so the caller cannot tell them apart by the result;
    // the dialog is only hidden and its fields keep their contents.
    accept();
}

void TfrmPwGen::copySecret(const QString& text)
{
    // A set secretCopied takes the copy over entirely; only without it does the text go to the
    // platform clipboard as secret text.
    if (secretCopied)
        secretCopied(text);
    else
        platform_.clipboard.setSecretText(text);
}

void TfrmPwGen::Button3Click()
{
    accept();
}

QString TfrmPwGen::GeneratePassword()
{
    // When Generate refuses, it informs through the messages and leaves the password field as it
    // was; an emptied length field is still refilled first.
    Button2Click();
    return edtPw->text();
}

void TfrmPwGen::keyPressEvent(QKeyEvent* event)
{
    // pressFocusedButtonOnEnter reports whether it used the key; any other key, Escape among them,
    // keeps QDialog's handling.
    if (!pressFocusedButtonOnEnter(this, event))
        QDialog::keyPressEvent(event);
}
