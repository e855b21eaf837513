#include "platform/show_request.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray kRequest = QByteArrayLiteral("quillock show\n");
const QByteArray kAnswer = QByteArrayLiteral("quillock shown\n");
// The line after the request: the later start's activation token, empty
// when it has none. A copy that came before it reads the request only.
const QByteArray kTokenLine = QByteArrayLiteral("token ");
constexpr int kMaxToken = 512;
const char kTokenVariable[] = "XDG_ACTIVATION_TOKEN";

// Tokens are opaque to us: printable, without blanks, and short.
bool isPassableToken(const QByteArray& token)
{
    if (token.isEmpty() || token.size() > kMaxToken)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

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
    const QString pattern = showRequestChannel(dataDir) + QLatin1Char('-')
                          + QString(int(sizeof kRandomPart) - 1, QLatin1Char('?'));
    const QStringList names = temp.entryList({pattern}, QDir::Dirs | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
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

ShowRequestServer::ShowRequestServer(std::function<void()> onShowRequest, int idleMs, QObject* parent)
    : QObject(parent)
    , onShowRequest_(std::move(onShowRequest))
    , idleMs_(idleMs)
    , server_(new QLocalServer(this))
{
    // Only this user's processes may ask.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &ShowRequestServer::accept);
}

ShowRequestServer::~ShowRequestServer()
{
    server_->close();
}

bool ShowRequestServer::listen(const QString& channel)
{
    server_->close();
    QLocalServer::removeServer(channel);
    return server_->listen(channel);
}

void ShowRequestServer::accept()
{
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequest(client); });
        QPointer<QLocalSocket> guard(client);
        QTimer::singleShot(idleMs_, this, [this, guard] {
            if (!guard || guard->property("answered").toBool())
                return;
            // A whole request without its token line (an older start's):
            // still a request.
            if (guard->property("received").toByteArray().startsWith(kRequest)) {
                answer(guard, QByteArray());
                return;
            }
            guard->abort();
            guard->deleteLater();
        });
        if (client->bytesAvailable() > 0)
            readRequest(client);
    }
}

void ShowRequestServer::readRequest(QLocalSocket* client)
{
    if (client->bytesAvailable() <= 0 || client->property("answered").toBool())
        return;
    // Never more than the request and a token: whatever a client sends, this
    // stays small.
    const int most = kRequest.size() + kTokenLine.size() + kMaxToken + 1;
    QByteArray got = client->property("received").toByteArray();
    got += client->read(most - got.size());
    client->setProperty("received", got);
    if (!kRequest.startsWith(got.left(kRequest.size()))) {
        client->abort();
        client->deleteLater();
        return;
    }
    if (got.size() < kRequest.size())
        return;
    const QByteArray rest = got.mid(kRequest.size());
    const int end = rest.indexOf('\n');
    if (end < 0) {
        // The token line may still be coming; anything else is not one.
        if (kTokenLine.startsWith(rest.left(kTokenLine.size())) && got.size() < most)
            return;
        answer(client, QByteArray());
        return;
    }
    const QByteArray line = rest.left(end);
    const QByteArray token = line.startsWith(kTokenLine) ? line.mid(kTokenLine.size()) : QByteArray();
    answer(client, isPassableToken(token) ? token : QByteArray());
}

void ShowRequestServer::answer(QLocalSocket* client, const QByteArray& activationToken)
{
    client->setProperty("answered", true);
    client->write(kAnswer);
    client->flush();
    client->disconnectFromServer();
    if (!onShowRequest_)
        return;
    // The toolkit takes the token from the environment when the window asks
    // for the focus, and consumes it; one it did not use must not reach the
    // programs this copy starts later.
    if (!activationToken.isEmpty())
        qputenv(kTokenVariable, activationToken);
    onShowRequest_();
    qunsetenv(kTokenVariable);
}

QByteArray activationTokenOfThisStart()
{
    const QByteArray token = qgetenv(kTokenVariable);
    return isPassableToken(token) ? token : QByteArray();
}

bool askToShow(const QString& channel, int timeoutMs, const QByteArray& activationToken)
{
    const QByteArray request = kRequest + kTokenLine
                             + (isPassableToken(activationToken) ? activationToken : QByteArray()) + '\n';
#if defined(Q_OS_WIN)
    // The running copy may take the foreground only if this process lets it.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QLocalSocket socket;
    QByteArray answer;
    bool answered = false;

    QTimer retry;
    retry.setSingleShot(true);
    QObject::connect(&retry, &QTimer::timeout, &loop, [&] { socket.connectToServer(channel); });
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(request); });
    const auto readAnswer = [&] {
        if (socket.bytesAvailable() <= 0)
            return;
        answer += socket.read(kAnswer.size() - answer.size());
        if (answer == kAnswer) {
            answered = true;
            loop.quit();
        } else if (!kAnswer.startsWith(answer)) {
            loop.quit(); // not our program on the other end
        }
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, readAnswer);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError error) {
        if (answered || error == QLocalSocket::PeerClosedError)
            return; // the hang-up is handled when it is complete
        // A copy that is still starting has not begun to listen yet.
        socket.abort();
        if (clock.elapsed() + 100 < timeoutMs)
            retry.start(100);
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, [&] {
        readAnswer(); // the answer may come together with the hang-up
        if (!answered && clock.elapsed() + 100 < timeoutMs)
            retry.start(100);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);

    socket.connectToServer(channel);
    if (!answered)
        loop.exec();
    socket.abort();
    return answered;
}

void bringWindowToFront(QWidget& window)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}
