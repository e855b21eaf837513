#include "platform/forget_text.h"

#include "storage/wiped.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

void ForgetText(QLineEdit& field)
{
    // The field's text and the copy it shows (a detached one, unless
    // masked) are freed unwiped when replaced: held here until the field
    // has let them go, then wiped.
    QString text = field.text();
    QString shown = field.displayText();
    field.setText(QString());
    Wipe(text);
    Wipe(shown);
}

void ForgetText(QPlainTextEdit& field)
{
    field.setPlainText(QString());
}
