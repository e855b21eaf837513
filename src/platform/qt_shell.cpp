#include "platform/qt_platform.h"
#include "platform/text.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <string_view>

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "scheme:" at the start: two characters at least, so that a drive letter
// ("C:\...") stays a path.
bool startsWithScheme(std::string_view text)
{
    if (text.empty() || !isAsciiLetter(text[0]))
        return false;
    size_t i = 1;
    while (i < text.size()
           && (isAsciiLetter(text[i]) || (text[i] >= '0' && text[i] <= '9') || text[i] == '+' || text[i] == '.'
               || text[i] == '-'))
        ++i;
    return i >= 2 && i < text.size() && text[i] == ':';
}

// The stored bytes as an address: bytes that may not stand in one are
// percent-encoded, whatever the code page made of them on screen.
QUrl addressFromBytes(std::string_view address)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(qsizetype(address.size()));
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            encoded.append('%');
            encoded.append(hex[byte >> 4]);
            encoded.append(hex[byte & 0x0F]);
        } else {
            encoded.append(c);
        }
    }
    return QUrl::fromEncoded(encoded, QUrl::TolerantMode);
}

} // namespace

QUrl shellTargetUrl(const QString& documentOrAddress, const QDir& workingDir)
{
    // Decided on the stored bytes, after leading blanks: a byte the code page
    // does not know comes to the screen as a character no pattern reads, and
    // the address was then taken for a file.
    const std::string bytes = fromUiText(documentOrAddress);
    std::string_view address(bytes);
    while (!address.empty() && static_cast<unsigned char>(address.front()) <= 0x20)
        address.remove_prefix(1);
    if (startsWithScheme(address))
        return addressFromBytes(address);
    const QString path = workingDir.absoluteFilePath(documentOrAddress);
    if (!address.empty() && !QFileInfo::exists(path)) {
        const auto startsWith = [&](std::string_view prefix) {
            if (address.size() < prefix.size())
                return false;
            for (size_t i = 0; i < prefix.size(); ++i) {
                if ((address[i] | 0x20) != prefix[i])
                    return false;
            }
            return true;
        };
        if (startsWith("www."))
            return addressFromBytes(std::string("http://").append(address));
        if (startsWith("ftp."))
            return addressFromBytes(std::string("ftp://").append(address));
    }
    return QUrl::fromLocalFile(path);
}

bool QtShell::open(const QString& documentOrAddress)
{
    if (documentOrAddress.isEmpty())
        return false;
    // The desktop starts the program with an argument list: no command
    // line is ever parsed.
    return QDesktopServices::openUrl(shellTargetUrl(documentOrAddress, QDir::current()));
}
