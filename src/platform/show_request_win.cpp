// The show-request channel as a named pipe, through the toolkit's local
// sockets (the network module, which only Windows links).
#include "platform/show_request.h"

#if defined(Q_OS_WIN)

#include "platform/show_request_protocol.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <windows.h>

class ShowRequestServer::Listener : public QObject {
public:
    Listener(const std::function<void()>& onShowRequest, int idleMs)
        : onShowRequest_(onShowRequest)
        , idleMs_(idleMs)
    {
        // Only this user's processes may ask.
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&server_, &QLocalServer::newConnection, this, [this] { accept(); });
    }

    bool listen(const QString& channel)
    {
        // Clears any earlier server instance of this name that would make listen fail; listen then
        // reports whether this process now holds the channel.
        QLocalServer::removeServer(channel);
        return server_.listen(channel);
    }

private:
    void accept()
    {
        // Every pending connection is taken, not just one, because a single newConnection signal
        // may stand for several.
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] { read(client); });
            QPointer<QLocalSocket> guard(client);
            // Each client gets idleMs to finish. A client that is already answered or gone is left
            // alone. One whose bytes form a whole request that was never heard as a Request is
            // answered with an empty token, and any other is dropped.
            QTimer::singleShot(idleMs_, this, [this, guard] {
                if (!guard || guard->property("answered").toBool())
                    return;
                if (showrequest::isWholeRequest(guard->property("received").toByteArray())) {
                    answer(guard, QByteArray());
                    return;
                }
                guard->abort();
                guard->deleteLater();
            });
            // Bytes that arrived before readyRead was connected raise no new signal, so they are
            // read here.
            if (client->bytesAvailable() > 0)
                read(client);
        }
    }

    void read(QLocalSocket* client)
    {
        // Once a client is answered its further bytes are ignored, so one connection shows the
        // window at most once.
        if (client->bytesAvailable() <= 0 || client->property("answered").toBool())
            return;
        QByteArray got = client->property("received").toByteArray();
        // Reads are capped so the kept bytes never exceed mostBytesHeard(): with 10 bytes held, at
        // most mostBytesHeard() - 10 more are taken.
        got += client->read(showrequest::mostBytesHeard() - got.size());
        client->setProperty("received", got);
        const showrequest::Heard heard = showrequest::hear(got);
        // A Request is answered with its token and a NotARequest is dropped at once. Any other
        // kind keeps the bytes and waits for more data or for the idle timer.
        if (heard.kind == showrequest::Heard::Request) {
            answer(client, heard.token);
        } else if (heard.kind == showrequest::Heard::NotARequest) {
            client->abort();
            client->deleteLater();
        }
    }

    void answer(QLocalSocket* client, const QByteArray& activationToken)
    {
        // Set first, so the idle timer and any later readyRead leave this client alone.
        client->setProperty("answered", true);
        client->write(showrequest::Answer);
        client->flush();
        // The connection closes once the written answer has gone out, and the disconnected signal
        // then deletes the socket.
        client->disconnectFromServer();
        // The window is shown only after the answer is on its way, so the asking process does not
        // wait on it.
        showrequest::showWithToken(onShowRequest_, activationToken);
    }

    // Held as a reference: the function itself lives in the ShowRequestServer that builds this
    // listener.
    const std::function<void()>& onShowRequest_;
    int idleMs_;
    QLocalServer server_;
};

ShowRequestServer::ShowRequestServer(std::function<void()> onShowRequest, int idleMs)
    : onShowRequest_(std::move(onShowRequest))
    , idleMs_(idleMs)
{
}

ShowRequestServer::~ShowRequestServer() = default;

bool ShowRequestServer::listen(const QString& channel)
{
    // Each call builds a fresh listener, and the previous one is destroyed together with its
    // server.
    listener_ = std::make_unique<Listener>(onShowRequest_, idleMs_);
    return listener_->listen(channel);
}

bool askToShow(const QString& channel, int timeoutMs, const QByteArray& activationToken)
{
    const QByteArray request = showrequest::requestWith(activationToken);
    // The running copy may take the foreground only if this process lets it.
    AllowSetForegroundWindow(ASFW_ANY);
    // Times the whole attempt, so that retries stop before timeoutMs runs out.
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QLocalSocket socket;
    QByteArray answer;
    bool answered = false;

    QTimer retry;
    retry.setSingleShot(true);
    // A retry connects again, and the connected handler then sends the request on that new
    // connection.
    QObject::connect(&retry, &QTimer::timeout, &loop, [&] { socket.connectToServer(channel); });
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(request); });
    const auto readAnswer = [&] {
        if (socket.bytesAvailable() <= 0)
            return;
        // Reads only what the answer still lacks, so no bytes beyond it are taken.
        answer += socket.read(showrequest::Answer.size() - answer.size());
        // A partial answer that is a prefix of Answer keeps waiting; any mismatch ends the wait
        // with answered still false.
        if (answer == showrequest::Answer) {
            answered = true;
            loop.quit();
        } else if (!showrequest::Answer.startsWith(answer)) {
            loop.quit(); // not our program on the other end
        }
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, readAnswer);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError error) {
        if (answered || error == QLocalSocket::PeerClosedError)
            return; // the hang-up is handled when it is complete
        // A copy that is still starting has not begun to listen yet.
        socket.abort();
        // A retry is scheduled only when it can start before the deadline: with timeoutMs 1000 and
        // 950 ms gone, 1050 is not below 1000, so the loop just waits for the deadline.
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
    // The deadline ends the loop whatever the retries are doing.
    deadline.start(timeoutMs);

    socket.connectToServer(channel);
    // The loop runs only while no answer has come yet.
    if (!answered)
        loop.exec();
    // Closes any connection still open before the socket goes out of scope.
    socket.abort();
    return answered;
}

#endif
