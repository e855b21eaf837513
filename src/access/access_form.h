#pragma once

#include <QDialog>
#include <QPalette>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The look the entry-password windows share: a 13-pixel sans-serif font,
// controls placed by pixel, a title bar with the close box only, password
// fields that show "*", and no button that Enter or Escape press.
class AccessForm : public QDialog {
public:
    explicit AccessForm(QWidget* parent);

protected:
    // The text takes its colour from `textRole` of the palette, so that it
    // stays readable in a dark one.
    QLabel* addLabel(const char* name, const QString& text, const QRect& place, bool bold,
                     QPalette::ColorRole textRole = QPalette::WindowText);
    QLineEdit* addPasswordEdit(const char* name, const QString& accessibleName, const QRect& place);
    QLineEdit* addResultEdit(const QRect& place);
    QPushButton* addButton(const char* name, const QString& caption, const QRect& place, bool bold);
    // Fixes the client area and the outer position on the screen.
    void placeFixed(int x, int y, int clientWidth, int clientHeight);

    // The entry-password prompt: "Quillock Login", its label, field, Login
    // and Cancel, in the place and tab order every prompt of it has.
    struct LoginControls {
        QLabel* label = nullptr;
        QLineEdit* password = nullptr;
        QPushButton* login = nullptr;
        QPushButton* cancel = nullptr;
    };
    LoginControls addLoginControls();

    void keyPressEvent(QKeyEvent* event) override;
};
