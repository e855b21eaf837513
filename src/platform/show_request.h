#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// The channel through which a second start on a data folder asks the copy
// that runs on it to bring its window to the front: a local socket named
// after the folder and the user, so that two folders or two users never
// meet. A Unix domain socket in the temporary folder, open to this user
// only; Windows has a named pipe of that name.

// The socket's name for `dataDir`.
QString showRequestChannel(const QString& dataDir);

// The template (for QTemporaryDir) of the private temporary folders of the
// copy that runs on `dataDir`: named after the folder's channel, so that
// the next start on the folder can tell what a killed copy of it left.
QString privateTemporaryFolderTemplate(const QString& dataDir);

// Removes the private temporary folders that a copy on `dataDir` left when
// it was killed; those of copies on other folders stay. Call it only while
// holding the folder's lock: no running copy then has any. (Its socket goes
// when the next copy listens.)
void removePrivateFoldersLeftBehind(const QString& dataDir);

// Listens in the running copy. A client must send the request at once; the
// server reads a few bytes, answers with one fixed short message and hangs
// up. Nothing it does waits: a client that connects and says nothing is
// dropped after `idleMs`. The request may carry the later start's
// activation token (Wayland's permission to take the focus, which the
// desktop gives the program it starts); while `onShowRequest` runs, the
// token is in XDG_ACTIVATION_TOKEN, where the toolkit takes it from when the
// window asks for the focus.
class ShowRequestServer {
public:
    explicit ShowRequestServer(std::function<void()> onShowRequest, int idleMs = 1000);
    ~ShowRequestServer();
    ShowRequestServer(const ShowRequestServer&) = delete;
    ShowRequestServer& operator=(const ShowRequestServer&) = delete;

    // Removes a socket of that name left by a copy that crashed, then
    // listens. Call it only while holding the folder's lock: the name is
    // then nobody else's.
    bool listen(const QString& channel);

    class Listener; // how the requests arrive, on this system

private:
    std::function<void()> onShowRequest_;
    int idleMs_;
    std::unique_ptr<Listener> listener_;
};

// Asks the copy listening on `channel` to show its window, handing it
// `activationToken` (when not empty) so that it may take the focus. Retries
// a copy that is still starting, for at most `timeoutMs`; true once it
// answered. Runs a local event loop while it waits.
bool askToShow(const QString& channel, int timeoutMs, const QByteArray& activationToken = QByteArray());

// The activation token the desktop gave this start (XDG_ACTIVATION_TOKEN),
// or nothing when it gave none or one that cannot be passed on.
QByteArray activationTokenOfThisStart();

class QWidget;

// Brings a top-level window back from minimized or hidden and to the front.
void bringWindowToFront(QWidget& window);
