#pragma once

#include <QByteArray>
#include <functional>

// What the two ends of the show-request channel say to each other, apart
// from how the bytes travel.
namespace showrequest {

// A request is this line, then a line with the later start's activation
// token (empty when it has none). A copy that came before the token line
// sends the request only.
extern const QByteArray Request;
extern const QByteArray Answer;

// Never more than the request and a token: whatever a client sends, the
// server keeps this much at most.
int mostBytesHeard();

// What a client sent so far makes.
struct Heard {
    enum Kind {
        More,         // wait for the rest
        NotARequest,  // drop the client
        Request,      // answer, and show the window
    } kind;
    QByteArray token; // of a Request: passable, or empty
};
Heard hear(const QByteArray& received);

// A client that has said no more for a while: only a whole request line
// still counts (its token line may be cut short).
bool isWholeRequest(const QByteArray& received);

// Printable, without blanks, and short: what may travel and be put in the
// environment. Tokens are opaque to us.
bool isPassableToken(const QByteArray& token);

// Where the toolkit takes the permission to take the focus from.
constexpr char TokenVariable[] = "XDG_ACTIVATION_TOKEN";

// Runs `show` with `activationToken` (when not empty) in the environment,
// where the toolkit takes it from when the window asks for the focus.
void showWithToken(const std::function<void()>& show, const QByteArray& activationToken);

// What a start sends, with its token when the token can be passed on.
QByteArray requestWith(const QByteArray& activationToken);

} // namespace showrequest
