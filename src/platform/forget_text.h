#pragma once

class QLineEdit;
class QPlainTextEdit;

// Empties a field that held a secret, its undo steps included (clear()
// keeps the text as a step to undo, and a screen reader or the next user
// of the dialog could get it back).
void ForgetText(QLineEdit& field);
void ForgetText(QPlainTextEdit& field);
