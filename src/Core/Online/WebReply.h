#pragma once

#include <QByteArray>
#include <QJsonObject>

// How a request to the web service ended.
struct WebReply {
    enum class Outcome {
        success,      // 2xx
        unauthorized, // 401
        conflict,     // 409
        http,         // any other status
        network,      // no HTTP answer: connection refused or broken, TLS failure, ...
        timedOut,     // no whole answer within the request's time-out
        refused,      // not sent: the origin is not one we send to, or a bearer request has no token
    };

    Outcome outcome = Outcome::network;
    int status = 0; // the HTTP status; 0 when there was no HTTP answer
    QByteArray body;

    static Outcome outcomeOf(int status);
    // The body as a JSON object; empty when it is not one.
    QJsonObject object() const;
};
