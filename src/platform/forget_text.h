#pragma once

class QLineEdit;
class QPlainTextEdit;

// Empties a field that held a secret, its undo steps included (clear()
// keeps the text as a step to undo, and a screen reader or the next user
// of the dialog could get it back). A line edit's text is wiped as well,
// once nothing else shares it.
void ForgetText(QLineEdit& field);
void ForgetText(QPlainTextEdit& field);
