#pragma once

#include <QString>

// The client end of the companion's Unix-domain stream socket.
namespace CompanionSocket {

enum class Outcome {
    connected,
    failed,  // nothing listens (a file left by a companion that quit), or no descriptor: try again later
    refused, // the path or the peer is not safe to talk to; `reason` says why
};

struct Result {
    Outcome outcome = Outcome::failed;
    int fd = -1; // non-blocking and close-on-exec; only when connected
    QString reason;
};

// Connects without waiting: a listener whose queue is full counts as failed. A path that does not fit a
// socket address is refused rather than cut. Before anything can be sent, the listener must run as this
// user and the socket file must belong to this user; otherwise the socket is closed and the result refused.
Result connectTo(const QString& path);

} // namespace CompanionSocket
