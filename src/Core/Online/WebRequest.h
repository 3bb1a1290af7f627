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
    // Sent as "Authorization: Bearer <token>" when not empty.
    QString bearerToken;
    int timeoutMs = 60000;
};
