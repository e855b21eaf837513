#include "platform/qt_platform.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QWidget* boxOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The program's texts are ASCII; file names and system reasons in them come
// from the toolkit as UTF-8.
int showBox(QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, applicationTitle(), QString::fromStdString(text), buttons, boxOwner());
    // A message may quote an item's title: show it as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

void QtMessages::inform(const std::string& text)
{
    showBox(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtMessages::error(const std::string& text)
{
    showBox(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessages::ask(const std::string& question)
{
    return showBox(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes)
        == QMessageBox::Yes;
}

void QtMessages::beep()
{
    QApplication::beep();
}
