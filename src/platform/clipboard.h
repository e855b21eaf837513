#pragma once

#include <QString>

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Puts text on the clipboard with the hints that keep clipboard
    // histories and password-manager monitors from storing it.
    virtual void setSecretText(const QString& text) = 0;
    virtual QString text() const = 0;
    // Empties the clipboard, and the primary selection where there is one,
    // of `text` this program put there; what another program put there
    // since is left alone.
    virtual void clearSecretText(const QString& text) = 0;
    // The program ends with `text` left on the clipboard on purpose: where
    // the system would hand what the program owns to a clipboard manager
    // (X11), a secret is not offered; elsewhere it stays.
    virtual void keepSecretAfterExit(const QString& text) = 0;
};
