#pragma once

#include <QString>

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Puts text on the clipboard with the hints that keep clipboard
    // histories and password-manager monitors from storing it.
    virtual void setSecretText(const QString& text) = 0;
    virtual QString text() const = 0;
    // Empties the clipboard if it still holds `text` as setSecretText put it
    // there; what another program put there since is left alone.
    virtual void clearSecretText(const QString& text) = 0;
};
