#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// One request to the web service, relative to its origin.
struct WebRequest {
    QByteArray method = "GET";
    QString path; // absolute, e.g. "/api/improve"
    // Sent as compact JSON with "Content-Type: application/json"; none sends no body.
    std::optional<QJsonObject> body;
    // None: no "Authorization" header. A value makes this a bearer request, sent with "Authorization: Bearer
    // <token>"; one whose token is empty is not sent at all (it answers `refused`), so no request meant for an
    // account ever goes out anonymously.
    std::optional<QString> bearerToken;
    int timeoutMs = 60000;
};
