// The show-request channel as a Unix domain socket in the temporary folder.
// Plain sockets rather than the toolkit's network module: that module alone
// would be loaded at every start, for these few bytes.
#include "platform/show_request.h"

#if !defined(Q_OS_WIN)

#include "platform/show_request_protocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

#if defined(MSG_NOSIGNAL)
constexpr int kSendFlags = MSG_NOSIGNAL; // a client gone meanwhile must not end the program
#else
constexpr int kSendFlags = 0;
#endif

// The socket's file, or nothing when the name is too long for an address.
QByteArray socketPath(const QString& channel)
{
    const QByteArray path = QFile::encodeName(QDir(QDir::tempPath()).filePath(channel));
    return path.size() < int(sizeof(sockaddr_un::sun_path)) ? path : QByteArray();
}

sockaddr_un addressOf(const QByteArray& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

void makeNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

int newSocket()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0)
        makeNonBlocking(fd);
    return fd;
}

// The temporary folder is everybody's: whoever is on the other end must be
// this user, whatever the socket file's rights say.
bool peerIsThisUser(int fd)
{
#if defined(SO_PEERCRED)
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::geteuid();
#endif
}

bool sendAll(int fd, const QByteArray& bytes)
{
    ssize_t n;
    do
        n = ::send(fd, bytes.constData(), size_t(bytes.size()), kSendFlags);
    while (n < 0 && errno == EINTR);
    return n == bytes.size(); // a few hundred bytes into an empty socket go at once
}

// One client of the running copy, from its connection to the answer.
class Client : public QObject {
public:
    Client(int fd, QObject* parent)
        : QObject(parent)
        , fd_(fd)
        , readable_(fd, QSocketNotifier::Read)
    {
    }
    ~Client() override { close(); }

    int fd() const { return fd_; }
    QSocketNotifier& readable() { return readable_; }
    QByteArray received;

    // Its own notifier's signal may be running: it goes later.
    void hangUp()
    {
        if (isGone())
            return;
        close();
        deleteLater();
    }
    bool isGone() const { return fd_ < 0; }

private:
    void close()
    {
        if (isGone())
            return;
        readable_.setEnabled(false);
        ::close(fd_);
        fd_ = -1;
    }

    int fd_;
    QSocketNotifier readable_;
};

} // namespace

class ShowRequestServer::Listener : public QObject {
public:
    Listener(int fd, const QByteArray& path, const std::function<void()>& onShowRequest, int idleMs)
        : fd_(fd)
        , path_(path)
        , onShowRequest_(onShowRequest)
        , idleMs_(idleMs)
        , incoming_(fd, QSocketNotifier::Read)
    {
        struct stat st {};
        if (::lstat(path_.constData(), &st) == 0)
            inode_ = st.st_ino;
        connect(&incoming_, &QSocketNotifier::activated, this, [this] { accept(); });
    }

    ~Listener() override
    {
        incoming_.setEnabled(false);
        ::close(fd_);
        // Only our own socket goes: a later copy's may stand there already.
        struct stat st {};
        if (::lstat(path_.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == inode_)
            ::unlink(path_.constData());
    }

private:
    void accept()
    {
        for (;;) {
            const int fd = ::accept(fd_, nullptr, nullptr);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    // Out of descriptors, say: try again later rather than spin.
                    incoming_.setEnabled(false);
                    QTimer::singleShot(1000, this, [this] { incoming_.setEnabled(true); });
                }
                return;
            }
            makeNonBlocking(fd);
            if (!peerIsThisUser(fd)) {
                ::close(fd);
                continue;
            }
            auto* client = new Client(fd, this);
            connect(&client->readable(), &QSocketNotifier::activated, client, [this, client] { read(*client); });
            // Nothing waits: a client that says nothing is dropped.
            QTimer::singleShot(idleMs_, client, [this, client] {
                if (client->isGone())
                    return;
                // A whole request without its token line (an older start's):
                // still a request.
                if (showrequest::isWholeRequest(client->received))
                    answer(*client, QByteArray());
                else
                    client->hangUp();
            });
        }
    }

    void read(Client& client)
    {
        if (client.isGone())
            return;
        char buffer[1024];
        static_assert(sizeof buffer >= 600, "the request and a token fit");
        const int room = showrequest::mostBytesHeard() - client.received.size();
        const ssize_t n = ::read(client.fd(), buffer, size_t(room));
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            client.hangUp();
            return;
        }
        client.received.append(buffer, int(n));
        const showrequest::Heard heard = showrequest::hear(client.received);
        if (heard.kind == showrequest::Heard::Request)
            answer(client, heard.token);
        else if (heard.kind == showrequest::Heard::NotARequest)
            client.hangUp();
    }

    void answer(Client& client, const QByteArray& activationToken)
    {
        sendAll(client.fd(), showrequest::Answer);
        client.hangUp();
        showrequest::showWithToken(onShowRequest_, activationToken);
    }

    int fd_;
    QByteArray path_;
    ino_t inode_ = 0;
    const std::function<void()>& onShowRequest_;
    int idleMs_;
    QSocketNotifier incoming_;
};

ShowRequestServer::ShowRequestServer(std::function<void()> onShowRequest, int idleMs)
    : onShowRequest_(std::move(onShowRequest))
    , idleMs_(idleMs)
{
}

ShowRequestServer::~ShowRequestServer() = default;

bool ShowRequestServer::listen(const QString& channel)
{
    listener_.reset();
    const QByteArray path = socketPath(channel);
    if (path.isEmpty())
        return false;
    // What a crashed copy left: a socket of this user's, nothing else.
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
        ::unlink(path.constData());
    const int fd = newSocket();
    if (fd < 0)
        return false;
    const sockaddr_un address = addressOf(path);
    // Owner-only before anyone can connect: that begins with listen().
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    listener_ = std::make_unique<Listener>(fd, path, onShowRequest_, idleMs_);
    return true;
}

bool askToShow(const QString& channel, int timeoutMs, const QByteArray& activationToken)
{
    const QByteArray path = socketPath(channel);
    if (path.isEmpty())
        return false;
    const QByteArray request = showrequest::requestWith(activationToken);
    const sockaddr_un address = addressOf(path);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    int fd = -1;
    QSocketNotifier* watch = nullptr;
    // Notifiers done with: their own signal may be running when they are, so
    // they go when this does.
    std::vector<std::unique_ptr<QSocketNotifier>> spent;
    QByteArray answer;
    bool answered = false;
    QTimer retry;
    retry.setSingleShot(true);

    const auto hangUp = [&] {
        if (watch) {
            watch->setEnabled(false);
            spent.emplace_back(watch);
            watch = nullptr;
        }
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    };
    // A copy that is still starting has not begun to listen yet.
    const auto tryLater = [&] {
        hangUp();
        if (clock.elapsed() + 100 < timeoutMs)
            retry.start(100);
    };
    const auto readAnswer = [&] {
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, size_t(showrequest::Answer.size() - answer.size()));
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            tryLater(); // hung up without an answer
            return;
        }
        answer.append(buffer, int(n));
        if (answer == showrequest::Answer) {
            answered = true;
            loop.quit();
        } else if (!showrequest::Answer.startsWith(answer)) {
            loop.quit(); // not our program on the other end
        }
    };
    const auto connected = [&] {
        if (!peerIsThisUser(fd) || !sendAll(fd, request)) {
            tryLater();
            return;
        }
        watch = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(watch, &QSocketNotifier::activated, &loop, readAnswer);
    };
    const auto attempt = [&] {
        hangUp();
        fd = newSocket();
        if (fd < 0) {
            tryLater();
            return;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            connected();
            return;
        }
        if (errno != EINPROGRESS) {
            tryLater(); // nobody listens, or too many wait
            return;
        }
        watch = new QSocketNotifier(fd, QSocketNotifier::Write);
        QObject::connect(watch, &QSocketNotifier::activated, &loop, [&] {
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
                tryLater();
                return;
            }
            watch->setEnabled(false);
            spent.emplace_back(watch);
            watch = nullptr;
            connected();
        });
    };
    QObject::connect(&retry, &QTimer::timeout, &loop, attempt);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);

    attempt();
    loop.exec();
    hangUp();
    return answered;
}

#endif
