#include "platform/text.h"
#include "platform/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#ifdef Q_OS_UNIX
#include <langinfo.h>
#endif

namespace textcodec {
namespace {

bool isEscape(char16_t unit)
{
    return unit >= EscapeBase && unit <= EscapeBase + 0xFF;
}

QChar escaped(unsigned char byte)
{
    return QChar(char16_t(EscapeBase + byte));
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `bytes`
// (Unicode's table of well-formed byte sequences), 0 when there is none;
// `codePoint` receives its value.
int wellFormedSequence(std::string_view bytes, char32_t* codePoint)
{
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    int length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            secondLow = 0xA0; // overlong below U+0800
        else if (lead == 0xED)
            secondHigh = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            secondLow = 0x90; // overlong below U+10000
        else if (lead == 0xF4)
            secondHigh = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < static_cast<size_t>(length))
        return 0;
    if (at(1) < secondLow || at(1) > secondHigh)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(at(i)))
            return 0;
        value = (value << 6) | (at(i) & 0x3F);
    }
    *codePoint = value;
    return length;
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool holdsEscapeOrLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(unit))
            return true;
    }
    return false;
}

// The longest character of any code page the system uses, in bytes.
constexpr size_t MaxCharacterBytes = 4;

} // namespace

QString decodeUtf8Escaped(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        char32_t codePoint = 0;
        const int length = wellFormedSequence(bytes, &codePoint);
        if (length == 0) {
            text += escaped(static_cast<unsigned char>(bytes.front()));
            bytes.remove_prefix(1);
            continue;
        }
        if (QChar::requiresSurrogates(codePoint)) {
            text += QChar(QChar::highSurrogate(codePoint));
            text += QChar(QChar::lowSurrogate(codePoint));
        } else {
            text += QChar(char16_t(codePoint));
        }
        bytes.remove_prefix(static_cast<size_t>(length));
    }
    return text;
}

std::string encodeUtf8Escaped(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else if (isEscape(unit)) {
            bytes += static_cast<char>(unit - EscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            bytes += '?'; // a broken pair from outside: no byte stands for it
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString decodeCodePageEscaped(std::string_view bytes, const CodePage& codePage)
{
    const QByteArrayView whole(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text = codePage.decode(whole);
    if (!holdsEscapeOrLoneSurrogate(text) && codePage.encode(text) == whole)
        return text;

    // Some bytes are not text in this code page: take the characters that
    // come back as the same bytes, and escape every other byte.
    text.clear();
    size_t at = 0;
    while (at < bytes.size()) {
        bool taken = false;
        for (size_t length = 1; length <= MaxCharacterBytes && at + length <= bytes.size();
             ++length) {
            const QByteArrayView piece(bytes.data() + at, static_cast<qsizetype>(length));
            const QString character = codePage.decode(piece);
            const bool oneCharacter = character.size() == 1
                || (character.size() == 2 && character.at(0).isHighSurrogate()
                    && character.at(1).isLowSurrogate());
            if (oneCharacter && !holdsEscapeOrLoneSurrogate(character)
                && codePage.encode(character) == piece) {
                text += character;
                at += length;
                taken = true;
                break;
            }
        }
        if (!taken) {
            text += escaped(static_cast<unsigned char>(bytes[at]));
            ++at;
        }
    }
    return text;
}

std::string encodeCodePageEscaped(const QString& text, const CodePage& codePage)
{
    std::string bytes;
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart) {
            const QByteArray run = codePage.encode(QStringView(text).mid(runStart, end - runStart));
            bytes.append(run.constData(), static_cast<size_t>(run.size()));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (isEscape(unit)) {
            flushRun(i);
            bytes += static_cast<char>(unit - EscapeBase);
            runStart = i + 1;
        }
    }
    flushRun(text.size());
    return bytes;
}

bool codePageByName(const QByteArray& name, CodePage* codePage)
{
    const auto flags = QStringConverter::Flag::Stateless;
    if (!QStringDecoder(name.constData(), flags).isValid()
        || !QStringEncoder(name.constData(), flags).isValid())
        return false;
    codePage->decode = [name, flags](QByteArrayView bytes) {
        QStringDecoder decoder(name.constData(), flags);
        return QString(decoder(bytes));
    };
    codePage->encode = [name, flags](QStringView text) {
        QStringEncoder encoder(name.constData(), flags);
        return QByteArray(encoder(text));
    };
    return true;
}

} // namespace textcodec

namespace {

// Null when the system's 8-bit text is UTF-8.
const textcodec::CodePage* systemCodePage()
{
    static const textcodec::CodePage* const codePage = []() -> const textcodec::CodePage* {
#ifdef Q_OS_WIN
        static const textcodec::CodePage local{
            [](QByteArrayView bytes) { return QString::fromLocal8Bit(bytes); },
            [](QStringView text) { return text.toLocal8Bit(); }};
        return &local;
#elif defined(Q_OS_UNIX)
        // The toolkit takes the plain C locale to mean UTF-8, and so do we.
        const QByteArray name(nl_langinfo(CODESET));
        const QByteArray lower = name.toLower();
        if (lower.isEmpty() || lower == "utf-8" || lower == "utf8" || lower == "ansi_x3.4-1968"
            || lower == "us-ascii" || lower == "ascii")
            return nullptr;
        static textcodec::CodePage named;
        return textcodec::codePageByName(name, &named) ? &named : nullptr;
#else
        return nullptr;
#endif
    }();
    return codePage;
}

} // namespace

QString toUiText(const std::string& bytes)
{
    if (const auto* codePage = systemCodePage())
        return textcodec::decodeCodePageEscaped(bytes, *codePage);
    return textcodec::decodeUtf8Escaped(bytes);
}

std::string fromUiText(const QString& text)
{
    if (const auto* codePage = systemCodePage())
        return textcodec::encodeCodePageEscaped(text, *codePage);
    return textcodec::encodeUtf8Escaped(text);
}
