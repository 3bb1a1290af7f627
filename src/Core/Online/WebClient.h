#pragma once

#include "Core/Online/ServiceOrigin.h"
#include "Core/Online/WebReply.h"
#include "Core/Online/WebRequest.h"

#include <QObject>
#include <QThread>

#include <functional>

class QNetworkAccessManager;

// The one way to the web service. All network work runs on the client's own thread, so a caller that
// blocks (the main thread waiting for the last statistics at quit) never holds up a request, and no
// network callback runs on the main thread. Every online service shares the process's client.
class WebClient final {
public:
    using Done = std::function<void(const WebReply&)>;

    // The service answers with small JSON objects; a longer reply is cut off and ends as a network failure.
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    // A refused origin is reported once, here, to the system log.
    explicit WebClient(ServiceOrigin origin);
    // Requests still on their way are abandoned; their callbacks never run.
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    const ServiceOrigin& origin() const { return m_origin; }

    // Sends the request; `done` runs once on `context`'s thread (queued, never inside this call), unless
    // `context` is gone by then; without a context or a `done`, the answer is dropped. A refused origin, or a
    // bearer request without a token, answers `refused` without touching the network.
    void send(const WebRequest& request, QObject* context, Done done);

private:
    class Courier;
    class Worker;

    ServiceOrigin m_origin;
    QThread m_thread;
    Worker* m_worker;
};
