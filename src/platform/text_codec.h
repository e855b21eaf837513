#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <string>
#include <string_view>

// The building blocks of toUiText/fromUiText, open to tests.
//
// A byte that cannot be shown as a character of the 8-bit text becomes the
// lone low surrogate U+DC00 + byte, and goes back to the same byte. Such code
// points never come out of a valid decoding, so nothing is ambiguous.
namespace textcodec {

constexpr char16_t EscapeBase = 0xDC00;

// Strict UTF-8: overlong forms, surrogates and code points above U+10FFFF
// are invalid, and each byte of an invalid sequence is escaped on its own.
QString decodeUtf8Escaped(std::string_view bytes);
std::string encodeUtf8Escaped(const QString& text);

// A stateless 8-bit or multi-byte code page.
struct CodePage {
    std::function<QString(QByteArrayView)> decode;
    std::function<QByteArray(QStringView)> encode;
};

// The code page of the system's 8-bit text, with the same guarantee:
// decodeCodePageEscaped and encodeCodePageEscaped round-trip every byte
// string, whatever the code page leaves undefined.
QString decodeCodePageEscaped(std::string_view bytes, const CodePage& codePage);
std::string encodeCodePageEscaped(const QString& text, const CodePage& codePage);

// A code page by its name as the system's locale gives it ("ISO-8859-15",
// "windows-1252"); false when the toolkit does not know it.
bool codePageByName(const QByteArray& name, CodePage* codePage);

} // namespace textcodec
