#include "platform/show_request.h"

#include "platform/show_request_protocol.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace showrequest {

const QByteArray Request = QByteArrayLiteral("quillock show\n");
const QByteArray Answer = QByteArrayLiteral("quillock shown\n");

namespace {

const QByteArray kTokenLine = QByteArrayLiteral("token ");
constexpr int kMaxToken = 512;

} // namespace

// Tokens are opaque to us: printable, without blanks, and short.
bool isPassableToken(const QByteArray& token)
{
    if (token.isEmpty() || token.size() > kMaxToken)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

int mostBytesHeard()
{
    return Request.size() + kTokenLine.size() + kMaxToken + 1;
}

Heard hear(const QByteArray& got)
{
    if (!Request.startsWith(got.left(Request.size())))
        return {Heard::NotARequest, {}};
    if (got.size() < Request.size())
        return {Heard::More, {}};
    const QByteArray rest = got.mid(Request.size());
    const int end = rest.indexOf('\n');
    if (end < 0) {
        // The token line may still be coming; anything else is not one.
        if (kTokenLine.startsWith(rest.left(kTokenLine.size())) && got.size() < mostBytesHeard())
            return {Heard::More, {}};
        return {Heard::Request, {}};
    }
    const QByteArray line = rest.left(end);
    const QByteArray token = line.startsWith(kTokenLine) ? line.mid(kTokenLine.size()) : QByteArray();
    return {Heard::Request, isPassableToken(token) ? token : QByteArray()};
}

bool isWholeRequest(const QByteArray& received)
{
    return received.startsWith(Request);
}

QByteArray requestWith(const QByteArray& activationToken)
{
    return Request + kTokenLine + (isPassableToken(activationToken) ? activationToken : QByteArray()) + '\n';
}

void showWithToken(const std::function<void()>& show, const QByteArray& activationToken)
{
    if (!show)
        return;
    // The toolkit takes the token from the environment when the window asks
    // for the focus, and consumes it; one it did not use must not reach the
    // programs this copy starts later.
    if (!activationToken.isEmpty())
        qputenv(TokenVariable, activationToken);
    show();
    qunsetenv(TokenVariable);
}

} // namespace showrequest

namespace {

QString userTag()
{
#if defined(Q_OS_WIN)
    const QByteArray user = qEnvironmentVariable("USERDOMAIN").toUtf8() + '\\'
                          + qEnvironmentVariable("USERNAME").toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha256).toHex().left(12));
#else
    return QString::number(::getuid());
#endif
}

} // namespace

QString showRequestChannel(const QString& dataDir)
{
    const QFileInfo folder(dataDir);
    QString path = folder.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(folder.absoluteFilePath());
#if defined(Q_OS_WIN)
    path = path.toLower(); // one folder, however its name is cased
#endif
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("quillock-%1-%2").arg(userTag(), QString::fromLatin1(hash.toHex().left(24)));
}

namespace {
const char kRandomPart[] = "XXXXXX";
}

QString privateTemporaryFolderTemplate(const QString& dataDir)
{
    return QDir(QDir::tempPath()).filePath(showRequestChannel(dataDir) + QLatin1Char('-')
                                           + QLatin1String(kRandomPart));
}

void removePrivateFoldersLeftBehind(const QString& dataDir)
{
    const QDir temp(QDir::tempPath());
    const QString prefix = showRequestChannel(dataDir) + QLatin1Char('-');
    // Matched by hand, not by a name filter: a filter is a pattern, and a
    // start needs no pattern engine. Case counts: the template's are ours.
    const auto madeByTemplate = [&prefix](const QString& name) {
        return name.size() == prefix.size() + int(sizeof kRandomPart) - 1 && name.startsWith(prefix);
    };
    const QStringList names = temp.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot
                                             | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!madeByTemplate(name))
            continue;
        const QString path = temp.filePath(name);
#if !defined(Q_OS_WIN)
        // The temporary folder is everybody's: only a real folder of this
        // user's goes, never what a link points at.
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::getuid())
            continue;
#endif
        QDir(path).removeRecursively();
    }
}

QByteArray activationTokenOfThisStart()
{
    const QByteArray token = qgetenv(showrequest::TokenVariable);
    return showrequest::isPassableToken(token) ? token : QByteArray();
}

void bringWindowToFront(QWidget& window)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}
