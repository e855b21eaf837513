#pragma once

#include <string>

class QByteArray;
class QString;

// Secrets below the widgets (a password, an info file's bytes, which are
// only scrambled) are overwritten before their memory goes back: freed
// memory keeps its bytes, and a look into the process finds them there.

// Overwrites the whole buffer, beyond the text's end too (a text that
// shrank keeps its old bytes there, and so does a short string's own
// buffer after its text moved on), and empties it. A QString or QByteArray
// whose buffer other copies still share is only let go, never changed
// under them: keep a copy of a field's text, let the field drop it, then
// wipe the copy.
void Wipe(std::string& text);
void Wipe(QString& text);
void Wipe(QByteArray& bytes);

// Bytes that are wiped when they go, and wherever they move from. Grow it
// only after reserving: a string that grows leaves its old buffer behind.
struct WipedString {
    std::string text;

    WipedString() = default;
    explicit WipedString(std::string&& taken) noexcept;
    WipedString(WipedString&& other) noexcept;
    WipedString& operator=(WipedString&& other) noexcept;
    WipedString(const WipedString&) = delete;
    WipedString& operator=(const WipedString&) = delete;
    ~WipedString();
};
