#include "platform/forget_text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

void ForgetText(QLineEdit& field)
{
    field.setText(QString());
}

void ForgetText(QPlainTextEdit& field)
{
    field.setPlainText(QString());
}
