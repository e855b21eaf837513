/*
 * Converts between stored 8-bit text and widget text so that every byte string comes back
 * unchanged. A byte that is no character of the code page becomes an escape unit from EscapeBase
 * to EscapeBase + 0xFF, and that unit is written back as the same byte. The textcodec functions do
 * this for strict UTF-8 and for any CodePage, which is a pair of decode and encode functions. The
 * free functions choose between the two through one shared ActiveCodePage, built from the system's
 * locale on first use and replaced by setTextCodePage or useSystemTextCodePage.
 * storedCharacterLength splits bytes the same way the decoding does, and caches its answers per
 * lead byte and per byte pair in that shared state.
 */
#include "platform/text.h"

#include "storage/item_rules.h"
#include "platform/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <langinfo.h>
#endif

namespace textcodec {
namespace {

bool isEscape(char16_t unit)
{
    // Escapes take one unit per byte value, from EscapeBase through EscapeBase + 0xFF.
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
    // Only the second byte gets narrower bounds, for some lead bytes; each later byte just has to
    // be a continuation byte.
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
        // The leads 0x80 to 0xC1 and 0xF5 upward start no sequence: they are continuation bytes,
        // overlong two-byte forms, or values past U+10FFFF.
        return 0;
    }
    // This check comes before at(1), so a sequence cut off at the end reads nothing past it and
    // counts as invalid.
    if (bytes.size() < static_cast<size_t>(length))
        return 0;
    if (at(1) < secondLow || at(1) > secondHigh)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(at(i)))
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        value = (value << 6) | (at(i) & 0x3F);
    }
    *codePoint = value;
    return length;
}

// Writes the shortest UTF-8 form; the caller in this file passes it only whole code points or
// units that are not surrogates.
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

// Whether a whole surrogate pair (one character) starts at i.
bool pairAt(const QString& text, qsizetype i)
{
    // The index check keeps a high surrogate at the very end from reading past the text.
    return QChar::isHighSurrogate(text.at(i).unicode()) && i + 1 < text.size()
        && QChar::isLowSurrogate(text.at(i + 1).unicode());
}

// Escapes are themselves lone low surrogates, so a single surrogate test finds both kinds; the
// halves of a whole pair are skipped.
bool holdsEscapeOrLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (pairAt(text, i)) {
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
        // A byte that starts no valid sequence is escaped on its own, and decoding resumes at the
        // next byte: C3 28 becomes U+DCC3, then "(".
        if (length == 0) {
            text += escaped(static_cast<unsigned char>(bytes.front()));
            bytes.remove_prefix(1);
            continue;
        }
        // Code points above U+FFFF need two UTF-16 units.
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
        // The pair is tested first because its low half may fall in the escape range and would
        // otherwise be written as a raw byte.
        if (pairAt(text, i)) {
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
    // The whole string is accepted only when it holds no surrogate of its own and encodes back to
    // exactly the same bytes. Decoded text that changed, such as a replacement for bytes the code
    // page lacks, sends the work to the slower split below.
    if (!holdsEscapeOrLoneSurrogate(text) && codePage.encode(text) == whole)
        return text;

    // Some bytes are not text in this code page: take the characters that
    // come back as the same bytes, and escape every other byte.
    text.clear();
    size_t at = 0;
    while (at < bytes.size()) {
        QString character;
        // Each step takes the shortest run of bytes that is one character; a byte that starts none
        // is escaped alone, and the search resumes at the next byte.
        const size_t length =
            characterLengthAt(bytes.substr(at), codePage, MaxCharacterBytes, &character);
        if (length > 0) {
            text += character;
            at += length;
        } else {
            text += escaped(static_cast<unsigned char>(bytes[at]));
            ++at;
        }
    }
    return text;
}

size_t characterLengthAt(std::string_view bytes, const CodePage& codePage, size_t maxLength,
                         QString* character)
{
    // Lengths are tried shortest first, never past the end of the bytes.
    for (size_t length = 1; length <= maxLength && length <= bytes.size(); ++length) {
        const QByteArrayView piece(bytes.data(), static_cast<qsizetype>(length));
        const QString decoded = codePage.decode(piece);
        // One character may decode to a single unit or to a surrogate pair.
        const bool oneCharacter = decoded.size() == 1
            || (decoded.size() == 2 && decoded.at(0).isHighSurrogate()
                && decoded.at(1).isLowSurrogate());
        // The bytes must encode back unchanged, so a lead byte that decodes on its own to
        // something else is refused and the next longer run is tried.
        if (oneCharacter && !holdsEscapeOrLoneSurrogate(decoded) && codePage.encode(decoded) == piece) {
            if (character)
                *character = decoded;
            return length;
        }
    }
    return 0;
}

size_t utf8CharacterLengthAt(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    char32_t codePoint = 0;
    return static_cast<size_t>(wellFormedSequence(bytes, &codePoint));
}

bool isEightBitCodePage(const CodePage& codePage)
{
    // Every byte below 0x80 must be one character on its own. Letters, digits and the blank must
    // also decode to the same code point, while other ASCII bytes may decode to something else.
    for (int byte = 0; byte < 0x80; ++byte) {
        const char c = static_cast<char>(byte);
        QString character;
        if (characterLengthAt(std::string_view(&c, 1), codePage, 1, &character) != 1)
            return false;
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z')
            || (byte >= 'a' && byte <= 'z') || byte == ' ';
        if (plain && character != QChar(char16_t(byte)))
            return false;
    }
    return true;
}

qsizetype firstUnheldCharacterAt(const QString& text, const CodePage* codePage)
{
    const auto held = [codePage](QStringView character) {
        if (!codePage)
            return true; // UTF-8 keeps every character
        const QByteArray bytes = codePage->encode(character);
        return !bytes.isEmpty() && codePage->decode(bytes) == character;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (pairAt(text, i)) {
            if (!held(QStringView(text).mid(i, 2)))
                return i;
            ++i;
        } else if (isEscape(unit)) {
            continue;
        } else if (QChar::isSurrogate(unit) || !held(QStringView(text).mid(i, 1))) {
            return i;
        }
    }
    return -1;
}

std::string encodeCodePageEscaped(const QString& text, const CodePage& codePage)
{
    std::string bytes;
    qsizetype runStart = 0;
    // Text between escapes goes to the code page in one call per run.
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart) {
            const QByteArray run = codePage.encode(QStringView(text).mid(runStart, end - runStart));
            bytes.append(run.constData(), static_cast<size_t>(run.size()));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // The pair stays inside the run, so its low half is never taken for an escape.
        if (pairAt(text, i)) {
            ++i;
            continue;
        }
        // For example, "ab", then U+DC80, then "c" gives encode("ab"), the byte 0x80, and then
        // encode("c").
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
    // Both directions are checked here once, so the lambdas below can rely on the name being
    // known.
    if (!QStringDecoder(name.constData(), flags).isValid()
        || !QStringEncoder(name.constData(), flags).isValid())
        return false;
    // The lambdas hold their own copy of the name and build a fresh stateless converter per call,
    // so no state carries from one piece to the next.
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

// The code page in use, and what a byte search asks of it again and again.
struct ActiveCodePage {
    QString name;
    std::optional<textcodec::CodePage> codePage; // none: UTF-8
    // Per first byte: 0 not known yet, 1 a character alone, 2 not alone.
    std::array<signed char, 256> alone{};
    // Per first two bytes: 0 not known yet, else the character's length,
    // or -1 when it is none of one or two bytes.
    std::vector<signed char> pairs;
};

ActiveCodePage systemCodePage()
{
    ActiveCodePage active;
#ifdef Q_OS_WIN
    // On Windows the process's local 8-bit code page is used, through the toolkit's conversions.
    active.name = QStringLiteral("System");
    active.codePage = textcodec::CodePage{
        [](QByteArrayView bytes) { return QString::fromLocal8Bit(bytes); },
        [](QStringView text) { return text.toLocal8Bit(); }};
#elif defined(Q_OS_UNIX)
    // The toolkit takes the plain C locale to mean UTF-8, and so do we.
    const QByteArray name(nl_langinfo(CODESET));
    const QByteArray lower = name.toLower();
    active.name = QStringLiteral("UTF-8");
    // An empty name and the ASCII names count as UTF-8, which leaves codePage empty.
    if (lower.isEmpty() || lower == "utf-8" || lower == "utf8" || lower == "ansi_x3.4-1968"
        || lower == "us-ascii" || lower == "ascii")
        return active;
    textcodec::CodePage named;
    // A name the toolkit does not know leaves UTF-8 in place.
    if (textcodec::codePageByName(name, &named)) {
        active.name = QString::fromLatin1(name);
        active.codePage = std::move(named);
    }
#else
    active.name = QStringLiteral("UTF-8");
#endif
    return active;
}

ActiveCodePage& active()
{
    // Built on the first call; every later call shares the same object.
    static ActiveCodePage codePage = systemCodePage();
    return codePage;
}

const textcodec::CodePage* activeCodePage()
{
    const auto& codePage = active().codePage;
    // A null result means UTF-8 to every caller in this file.
    return codePage ? &*codePage : nullptr;
}

} // namespace

bool setTextCodePage(const QByteArray& name)
{
    // The name is checked, and spelled the toolkit's way, before anything is changed; any false
    // return leaves the active code page as it was.
    const QStringDecoder probe(name.constData());
    if (!probe.isValid())
        return false;
    ActiveCodePage chosen;
    chosen.name = QString::fromLatin1(probe.name());
    // UTF-8, in any letter case, leaves codePage empty, which the rest of this file reads as
    // UTF-8.
    if (chosen.name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
        textcodec::CodePage named;
        if (!textcodec::codePageByName(name, &named) || !textcodec::isEightBitCodePage(named))
            return false;
        chosen.codePage = std::move(named);
    }
    // Replacing the whole state also empties the alone and pairs caches, whose lengths belong to
    // the code page that was active before.
    active() = std::move(chosen);
    return true;
}

void useSystemTextCodePage()
{
    // This also resets the length caches, as setTextCodePage does.
    active() = systemCodePage();
}

QString textCodePageName()
{
    return active().name;
}

QString toUiText(const std::string& bytes)
{
    // Null means UTF-8; otherwise the active code page decodes with escapes.
    if (const auto* codePage = activeCodePage())
        return textcodec::decodeCodePageEscaped(bytes, *codePage);
    return textcodec::decodeUtf8Escaped(bytes);
}

std::string fromUiText(const QString& text)
{
    if (const auto* codePage = activeCodePage())
        return textcodec::encodeCodePageEscaped(text, *codePage);
    return textcodec::encodeUtf8Escaped(text);
}

bool canHoldUiText(const QString& text)
{
    return textcodec::firstUnheldCharacterAt(text, activeCodePage()) < 0;
}

QString firstUnheldCharacter(const QString& text)
{
    const qsizetype at = textcodec::firstUnheldCharacterAt(text, activeCodePage());
    if (at < 0)
        return QString();
    const bool pair = at + 1 < text.size() && text.at(at).isHighSurrogate()
        && text.at(at + 1).isLowSurrogate();
    // A character outside the BMP is returned as both of its units.
    return text.mid(at, pair ? 2 : 1);
}

std::size_t storedCharacterLength(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    ActiveCodePage& state = active();
    // In UTF-8 an invalid byte counts as 1, since decodeUtf8Escaped escapes it on its own.
    if (!state.codePage)
        return std::max<std::size_t>(1, textcodec::utf8CharacterLengthAt(bytes));
    const auto& codePage = *state.codePage;
    const auto first = static_cast<unsigned char>(bytes[0]);
    // Each byte below 0x80 is taken as one character, as isEightBitCodePage demands of a chosen
    // code page.
    if (first < 0x80)
        return 1;
    signed char& alone = state.alone[first];
    if (alone == 0)
        alone = textcodec::characterLengthAt(bytes.substr(0, 1), codePage, 1) == 1 ? 1 : 2;
    // A last lone byte counts as 1 even when it is no character on its own, because it would be
    // escaped.
    if (alone == 1 || bytes.size() == 1)
        return 1;
    // Search calls this for every byte of a field: the toolkit's converter
    // is asked once per pair of leading bytes.
    if (state.pairs.empty())
        state.pairs.assign(0x10000, 0);
    // The entry is indexed by both bytes: 0x81 followed by 0x40 uses entry 0x8140.
    signed char& pair = state.pairs[(std::size_t(first) << 8) | static_cast<unsigned char>(bytes[1])];
    if (pair == 0)
        pair = textcodec::characterLengthAt(bytes.substr(0, 2), codePage, 2) == 2 ? 2 : -1;
    if (pair == 2)
        return 2;
    // Longer characters (GB18030's four bytes) are rare: no table for them.
    const std::size_t length = textcodec::characterLengthAt(bytes, codePage);
    // When no run of up to four bytes is a character, the first byte counts alone, just as
    // decodeCodePageEscaped escapes it.
    return length > 0 ? length : 1;
}

std::string unheldTextRefusal(const char* fieldName, const QString& text)
{
    const QString character = firstUnheldCharacter(text);
    if (character.isEmpty())
        return std::string();
    QString shown = character;
    // A lone surrogate cannot be shown, so its code is given instead: 0xdc80 becomes "U+dc80",
    // then "U+DC80" once upper-cased.
    if (character.size() == 1 && character.at(0).isSurrogate())
        shown = QStringLiteral("U+%1").arg(character.at(0).unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("The %1 holds the character \"%2\", which the code page %3 of the files "
                          "cannot keep. Please change that field.")
        .arg(QLatin1String(fieldName), shown, textCodePageName())
        .toStdString();
}

std::string typedLineRefusal(const char* fieldName, const QString& text)
{
    // A line break is checked first, so its message wins over a character the code page cannot
    // keep.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return RefusalMessage(Refusal::LineBreak);
    return unheldTextRefusal(fieldName, text);
}
