/*
 * Sets up the shared look and controls of the entry-password dialogs. The constructor fixes the
 * font and the password mask before any child exists. The add helpers then make named children at
 * fixed pixel places, copying the dialog's font so that bold only changes weight. addLoginControls
 * uses them to build the login prompt and then fixes the window's size and place. keyPressEvent
 * swallows Escape and offers every other key to pressFocusedButtonOnEnter before QDialog sees it.
 */
#include "access/access_form.h"

#include "platform/focused_button.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

AccessForm::AccessForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    // This font must be set before any add helper runs, because labels and buttons copy font()
    // when they are made and would keep a different base otherwise.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    setFont(font);
    // The password fields show an asterisk for every character.
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

QLabel* AccessForm::addLabel(const char* name, const QString& text, const QRect& place, bool bold,
                             QPalette::ColorRole textRole)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    QFont labelFont = font();
    labelFont.setBold(bold);
    label->setFont(labelFont);
    // Labels size themselves to their text, as the widths given were
    // measured in another font.
    label->setGeometry(place.x(), place.y(), std::max(place.width(), label->sizeHint().width()),
                       place.height());
    // The width never shrinks below the given one: a 148-pixel place whose text wants 160 pixels
    // becomes 160 wide, while the height stays as given.
    label->setForegroundRole(textRole);
    return label;
}

QLineEdit* AccessForm::addPasswordEdit(const char* name, const QString& accessibleName,
                                       const QRect& place)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessibleName);
    edit->setGeometry(place);
    edit->setEchoMode(QLineEdit::Password);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

QLineEdit* AccessForm::addResultEdit(const QRect& place)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edtResult"));
    edit->setGeometry(place);
    // Without focus and hidden, this field never enters the tab order and cannot be reached by the
    // user.
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setVisible(false);
    return edit;
}

QPushButton* AccessForm::addButton(const char* name, const QString& caption, const QRect& place,
                                   bool bold)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    button->setGeometry(place);
    // Turning off both default flags stops QDialog from pressing a button on Enter, so only
    // keyPressEvent decides what Enter does.
    button->setAutoDefault(false);
    button->setDefault(false);
    QFont buttonFont = font();
    buttonFont.setBold(bold);
    button->setFont(buttonFont);
    return button;
}

void AccessForm::placeFixed(int x, int y, int clientWidth, int clientHeight)
{
    setFixedSize(clientWidth, clientHeight);
    move(x, y);
}

AccessForm::LoginControls AccessForm::addLoginControls()
{
    setWindowTitle(QStringLiteral("Quillock Login"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    LoginControls c;
    c.label = addLabel("Label1", QStringLiteral("Enter Entry Password"), {72, 16, 148, 16}, true);
    c.password = addPasswordEdit("edtPw", c.label->text(), {16, 48, 249, 21});
    c.label->setBuddy(c.password);
    c.login = addButton("Button1", QStringLiteral("Login"), {40, 88, 81, 25}, true);
    c.cancel = addButton("Button2", QStringLiteral("Cancel"), {160, 88, 81, 25}, true);
    // The tab order runs field, Login, Cancel.
    setTabOrder(c.password, c.login);
    setTabOrder(c.login, c.cancel);
    // A 280 by 134 client area holds the field, which ends at x 265, and the buttons, which end at
    // y 113.
    placeFixed(280, 200, 280, 134);
    return c;
}

void AccessForm::keyPressEvent(QKeyEvent* event)
{
    // Only the buttons and the close box end these windows.
    if (event->key() == Qt::Key_Escape) {
        // Accepting Escape and returning skips QDialog::keyPressEvent, which would otherwise
        // reject and close the dialog.
        event->accept();
        return;
    }
    if (!pressFocusedButtonOnEnter(this, event))
        QDialog::keyPressEvent(event);
}
