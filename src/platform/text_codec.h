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

// True when every byte below 128 is a character of its own, and the
// letters, digits and the blank are themselves: what the info file's tags,
// line ends and a byte-wise search rely on. UTF-16, stateful code pages
// (ISO-2022-JP, UTF-7) and EBCDIC are not.
bool isEightBitCodePage(const CodePage& codePage);

// The length of the one character of the code page that starts `bytes`,
// trying 1 to `maxLength` bytes, shortest first; 0 when there is none (the
// first byte is escaped on its own). This is how decodeCodePageEscaped
// splits bytes that are not text as a whole.
size_t characterLengthAt(std::string_view bytes, const CodePage& codePage, size_t maxLength = 4,
                         QString* character = nullptr);
// The same for strict UTF-8.
size_t utf8CharacterLengthAt(std::string_view bytes);

// The index of the first character (a surrogate pair counts as one) that
// the encoding cannot keep, -1 when it keeps all; null `codePage` means
// UTF-8. Escaped bytes are kept, lone surrogates and characters the code
// page has no bytes for are not.
qsizetype firstUnheldCharacterAt(const QString& text, const CodePage* codePage);

} // namespace textcodec
