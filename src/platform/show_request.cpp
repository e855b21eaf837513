#include "platform/show_request.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const QByteArray kRequest = QByteArrayLiteral("quillock show\n");
const QByteArray kAnswer = QByteArrayLiteral("quillock shown\n");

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
        QTimer::singleShot(idleMs_, this, [guard] {
            if (!guard)
                return;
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
    // Never more than the request: whatever a client sends, this stays small.
    QByteArray got = client->property("received").toByteArray();
    got += client->read(kRequest.size() - got.size());
    client->setProperty("received", got);
    if (!kRequest.startsWith(got)) {
        client->abort();
        client->deleteLater();
        return;
    }
    if (got.size() < kRequest.size())
        return;
    client->setProperty("answered", true);
    client->write(kAnswer);
    client->flush();
    client->disconnectFromServer();
    if (onShowRequest_)
        onShowRequest_();
}

bool askToShow(const QString& channel, int timeoutMs)
{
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
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(kRequest); });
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
