// The channel through which a later start asks the running copy to show its
// window.

#include "platform/show_request.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace {

// Runs the event loop until `done` or the time is up.
bool spinUntil(const std::function<bool()>& done, int ms = 5000)
{
    // Checks done once more after the loop, so a condition met during the last slice still counts
    // as success.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Each test gets its own temporary folder whose path names the channel. It also gets a server that
// counts shows and records the activation token seen during each show.
class ShowRequest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Removes any socket left for this channel, so a test that stops midway leaves nothing for the
    // next.
    void TearDown() override { QLocalServer::removeServer(channel()); }
    QString channel() const { return showRequestChannel(dir.path()); }

    QTemporaryDir dir;
    int shows = 0;
    QByteArray tokenSeen; // XDG_ACTIVATION_TOKEN while the window was shown
    // Runs once for each show the server performs. It reads the environment inside the callback,
    // so the recorded token is the one in effect while the window shows.
    ShowRequestServer server{[this] {
                                 ++shows;
                                 tokenSeen = qgetenv("XDG_ACTIVATION_TOKEN");
                             },
                             300};
};

// Trailing slash, parent hop, dot segment and symlink spellings of one folder must all map to one
// name. Another folder, or a name differing only in case, must map to a different name. The name
// begins with the user's id.
TEST(ShowRequestChannel, OneFolderOneNameWhateverItsSpellingAndOneNamePerUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("a") && QDir(dir.path()).mkdir("b"));
    ASSERT_TRUE(QFile::link(dir.filePath("a"), dir.filePath("link-to-a")));
    const QString a = showRequestChannel(dir.filePath("a"));
    for (const QString& spelling : {dir.filePath("a/"), dir.filePath("b/../a"), dir.filePath("./a"),
                                    dir.filePath("link-to-a")})
        EXPECT_EQ(showRequestChannel(spelling), a) << spelling.toStdString();
    EXPECT_NE(showRequestChannel(dir.filePath("b")), a);
    EXPECT_NE(showRequestChannel(dir.filePath("A")), a);
    EXPECT_TRUE(a.startsWith(QStringLiteral("quillock-%1-").arg(::getuid()))) << a.toStdString();
    // A socket path must stay short on every system.
    EXPECT_LT(QDir::temp().filePath(a).size(), 100);
}

TEST_F(ShowRequest, ARequestShowsTheWindowAndIsAnswered)
{
    ASSERT_TRUE(server.listen(channel()));
    // Each request is answered and shows exactly once. The second request proves the server keeps
    // listening after serving a client.
    EXPECT_TRUE(askToShow(channel(), 2000));
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(askToShow(channel(), 2000));
    EXPECT_EQ(shows, 2);
}

TEST_F(ShowRequest, TheLaterStartsActivationTokenIsTheFocusPermissionWhileTheWindowShows)
{
    ASSERT_TRUE(server.listen(channel()));
    // A stale token from the first start sits in this process's environment. The loop then expects
    // the variable to be gone after each request, whatever was sent.
    qputenv("XDG_ACTIVATION_TOKEN", "left-from-the-first-start");
    const struct {
        // qgetenv gives an empty value both for an unset variable and for one set to nothing, so
        // an empty `seen` covers both. The pair of 512 and 513 bytes puts the limit at 512.
        QByteArray sent, seen;
    } cases[] = {
        {"kwin-4711_a.b:c", "kwin-4711_a.b:c"},
        {"", ""},
        {"two words", ""},            // would end the line early on the other side
        {"line\nbreak", ""},
        {QByteArray(513, 't'), ""},   // longer than any token
        {QByteArray(512, 't'), QByteArray(512, 't')},
    };
    // The same server handles every case in turn, so the show count is reset before each one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.left(40).toStdString());
        shows = 0;
        EXPECT_TRUE(askToShow(channel(), 2000, c.sent));
        EXPECT_EQ(shows, 1);
        EXPECT_EQ(tokenSeen, c.seen);
        // Used or not, it reaches no program this copy starts later.
        EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    }
}

TEST(ActivationToken, OfThisStartIsTheEnvironmentsWhenItCanBePassedOn)
{
    // Saves the value and whether it was set, so the loop's changes can be undone at the end.
    const QByteArray before = qgetenv("XDG_ACTIVATION_TOKEN");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN");
    const struct {
        const char* value; // nullptr: not set
        QByteArray expected;
    } cases[] = {{nullptr, ""}, {"", ""}, {"abc_123", "abc_123"}, {"a b", ""}, {"caf\xc3\xa9", ""}};
    for (const auto& c : cases) {
        if (c.value)
            qputenv("XDG_ACTIVATION_TOKEN", c.value);
        else
            qunsetenv("XDG_ACTIVATION_TOKEN");
        EXPECT_EQ(activationTokenOfThisStart(), c.expected) << (c.value ? c.value : "(not set)");
    }
    if (wasSet)
        qputenv("XDG_ACTIVATION_TOKEN", before);
    else
        qunsetenv("XDG_ACTIVATION_TOKEN");
}

// With nobody listening, askToShow must wait about its whole 400 ms, at least 300, before
// reporting failure. It must also not overrun far past that, staying under 3 s.
TEST_F(ShowRequest, NobodyListeningIsNoAnswerAfterTheWait)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(askToShow(channel(), 400));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST_F(ShowRequest, ACopyThatIsStillStartingIsReachedOnceItListens)
{
    // The server only starts listening 300 ms after the request begins. The request must therefore
    // keep trying within its 2000 ms instead of giving up on the first refused connect.
    QTimer::singleShot(300, [&] { server.listen(channel()); });
    EXPECT_TRUE(askToShow(channel(), 2000));
    EXPECT_EQ(shows, 1);
}

TEST_F(ShowRequest, ASocketLeftByACrashedCopyIsReplaced)
{
    // A bound socket whose server is gone: what a crash leaves.
    const QByteArray path = QFile::encodeName(QDir::temp().filePath(channel()));
    // Binds a Unix socket at the channel's path and closes it without listening. This leaves a
    // socket file that nobody answers.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled and at most size - 1 bytes are copied, so the path stays
    // NUL-terminated.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));

    // Listening must remove the dead socket and bind anew, rather than fail because the path is
    // taken.
    ASSERT_TRUE(server.listen(channel()));
    EXPECT_TRUE(askToShow(channel(), 2000));
    EXPECT_EQ(shows, 1);
}

TEST_F(ShowRequest, TheSocketIsTheUsersAloneAndGoesWithItsServer)
{
    // The path is computed outside the scope, so the file can be checked after the server is
    // destroyed.
    const QByteArray path = QFile::encodeName(QDir::temp().filePath(channel()));
    {
        ShowRequestServer own([] {});
        ASSERT_TRUE(own.listen(channel()));
        struct stat st {};
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        // Only the permission bits are compared: read and write for the owner and nothing for
        // anyone else. The owner is the effective user.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    // Destroying the server removes its socket file.
    EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(path)));
}

// A regular file or a symlink at the socket's path must make listen fail and stay where it is. The
// link's target must keep its content.
TEST_F(ShowRequest, WhatIsNoSocketAtItsNameIsLeftAlone)
{
    const QString path = QDir::temp().filePath(channel());
    const QString elsewhere = dir.filePath(QStringLiteral("kept"));
    QFile kept(elsewhere);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly) && kept.write("kept") == 4);
    kept.close();
    for (const bool asLink : {false, true}) {
        SCOPED_TRACE(asLink ? "a link" : "a file");
        if (asLink)
            ASSERT_TRUE(QFile::link(elsewhere, path));
        else
            ASSERT_TRUE(QFile::copy(elsewhere, path));
        // The fixture's server must refuse the path, so no request can reach it and no show
        // happens.
        EXPECT_FALSE(server.listen(channel()));
        EXPECT_FALSE(askToShow(channel(), 300));
        EXPECT_EQ(shows, 0);
        EXPECT_TRUE(QFileInfo(path).isSymLink() == asLink && QFileInfo::exists(path));
        // Removed so the next round finds the path free.
        ASSERT_TRUE(QFile::remove(path));
    }
    QFile still(elsewhere);
    ASSERT_TRUE(still.open(QIODevice::ReadOnly));
    EXPECT_EQ(still.readAll(), QByteArray("kept"));
}

// What a client sends, and what the server makes of it.
struct ClientCase {
    // Labels the case in the trace.
    const char* what;
    // Sent with 50 ms pauses in between, so the server receives the pieces as separate reads.
    std::vector<QByteArray> pieces; // written one after the other
    bool shown;
    // Stays empty when the request carries no usable token.
    QByteArray token = QByteArray(); // the activation token taken from it
};

TEST_F(ShowRequest, OnlyTheRequestShowsAndNoClientHoldsTheServer)
{
    ASSERT_TRUE(server.listen(channel()));
    // A client is answered "quillock shown\n", and the window shown, only when the first line is
    // "quillock show". A following "token" line is optional. A token line that ends without a
    // newline gives no token, even when the request is shown. Unrelated text, a cut-off request
    // and the 1 MiB flood get no answer.
    const std::vector<ClientCase> cases = {
        {"the request alone, as an older start sends it", {"quillock show\n"}, true},
        {"the request in pieces", {"quill", "ock sh", "ow\n"}, true},
        {"the request and more", {"quillock show\nquillock show\nquillock show\n"}, true},
        {"the request with a token", {"quillock show\ntoken x-1\n"}, true, "x-1"},
        {"the request with a token, in pieces", {"quillock show\nto", "ken x-", "2\n"}, true, "x-2"},
        {"the request without a token", {"quillock show\ntoken \n"}, true},
        {"a token that never ends", {"quillock show\ntoken " + QByteArray(4096, 't')}, true},
        {"a token line cut short", {"quillock show\ntoken abc"}, true},
        {"nothing at all", {}, false},
        {"a beginning, then nothing", {"quillock sh"}, false},
        {"something else", {"GET / HTTP/1.0\r\n\r\n"}, false},
        {"a flood", {QByteArray(1 << 20, 'x')}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shows = 0;
        QLocalSocket client;
        client.connectToServer(channel());
        ASSERT_TRUE(client.waitForConnected(2000));
        for (const QByteArray& piece : c.pieces) {
            client.write(piece);
            client.flush();
            QElapsedTimer pause;
            pause.start();
            // Pauses while keeping events flowing, so the server reads each piece before the next
            // one arrives.
            spinUntil([&] { return pause.elapsed() > 50; });
        }
        // While this client is connected, another start is still answered.
        if (!c.shown) {
            EXPECT_TRUE(askToShow(channel(), 2000));
        }
        // Every client is disconnected by the server, whether it was answered or not.
        EXPECT_TRUE(spinUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }))
            << "the client was never dropped";
        const QByteArray answer = client.readAll();
        EXPECT_EQ(answer, c.shown ? QByteArray("quillock shown\n") : QByteArray());
        EXPECT_EQ(shows, 1) << "the request shows once; anything else shows nothing (the one show is the other start's)";
        if (c.shown) {
            EXPECT_EQ(tokenSeen, c.token);
        }
    }
}

} // namespace

namespace {

// TMPDIR pointed at a folder of the test's own while it lives.
class OwnTemporaryFolder {
public:
    // folder_ is declared first, so it is created under whatever TMPDIR was in effect before. The
    // old value is saved before the body points TMPDIR at the folder.
    OwnTemporaryFolder()
        : before_(qgetenv("TMPDIR"))
        , hadBefore_(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder_.path()));
    }
    // Restores TMPDIR, unsetting it if it had not been set. The folder itself is removed
    // afterwards, when folder_ is destroyed.
    ~OwnTemporaryFolder()
    {
        if (hadBefore_)
            qputenv("TMPDIR", before_);
        else
            qunsetenv("TMPDIR");
    }
    QString path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    QByteArray before_;
    bool hadBefore_;
};

} // namespace

// Cleanup must delete only folders whose names are this data folder's channel, a dash, and a
// six-character suffix. Suffixes of seven or five characters, an upper-cased channel name, and a
// six-character name that is a symlink must all survive. The link's target must be untouched.
TEST(PrivateFoldersLeftBehind, OnlyThoseOfACopyOnTheSameFolderGoAndNoLinkIsFollowed)
{
    QTemporaryDir data, other, elsewhere;
    OwnTemporaryFolder temp;
    const auto leftBy = [](const QString& dataDir) {
        // Creates a folder from the template, keeps it, and leaves a file in it, so removal has to
        // cope with folders that are not empty.
        QTemporaryDir made(privateTemporaryFolderTemplate(dataDir));
        made.setAutoRemove(false); // as a killed copy leaves it
        QFile settings(made.filePath(QStringLiteral("QtProject.conf")));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        return made.path();
    };
    const QString ours = leftBy(data.path());
    const QString another = leftBy(other.path());
    // The left folder lives in the redirected TMPDIR, named after the channel followed by a dash.
    ASSERT_TRUE(ours.startsWith(temp.path() + QLatin1Char('/') + showRequestChannel(data.path()) + QLatin1Char('-')))
        << ours.toStdString();
    QFile kept(QDir(elsewhere.path()).filePath(QStringLiteral("kept")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    const QString link = QDir(temp.path()).filePath(showRequestChannel(data.path()) + QStringLiteral("-Link00"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
    const QString longer = QDir(temp.path()).filePath(showRequestChannel(data.path()) + QStringLiteral("-Longer0"));
    ASSERT_TRUE(QDir().mkdir(longer));
    const QString shorter = QDir(temp.path()).filePath(showRequestChannel(data.path()) + QStringLiteral("-Short"));
    ASSERT_TRUE(QDir().mkdir(shorter));
    const QString otherCase =
        QDir(temp.path()).filePath(showRequestChannel(data.path()).toUpper() + QStringLiteral("-Upper0"));
    ASSERT_TRUE(QDir().mkdir(otherCase));

    removePrivateFoldersLeftBehind(data.path());

    EXPECT_FALSE(QFileInfo::exists(ours));
    EXPECT_TRUE(QFileInfo(another).isDir()) << "a copy on another folder keeps its own";
    EXPECT_TRUE(QFileInfo::exists(kept.fileName())) << "a link is not followed";
    EXPECT_TRUE(QFileInfo(longer).isDir()) << "no name but the template's";
    EXPECT_TRUE(QFileInfo(shorter).isDir()) << "no name but the template's";
    EXPECT_TRUE(QFileInfo(otherCase).isDir()) << "no name but the template's";
    // Removes what the call had to keep, plus the link.
    QDir(another).removeRecursively();
    QDir(longer).removeRecursively();
    QDir(shorter).removeRecursively();
    QDir(otherCase).removeRecursively();
    QFile::remove(link);
}
