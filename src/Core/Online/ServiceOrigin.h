#pragma once

#include <QString>
#include <QUrl>

// The web service's origin: the build's, unless TOVANELLE_SERVICE_ORIGIN names another. Requests carry
// tokens and install identifiers, so only https is used, except on this machine's own loopback (the tests'
// local service).
class ServiceOrigin {
public:
    // The configured origin (build value or environment override), checked.
    static ServiceOrigin configured();
    explicit ServiceOrigin(const QString& origin);

    bool usable() const { return m_refusal.isEmpty(); }
    // Why the origin is not used; empty when it is.
    QString refusal() const { return m_refusal; }
    QString text() const { return m_text; }
    // The origin followed by an absolute path ("/api/improve"); invalid when the origin is refused.
    QUrl endpoint(const QString& path) const;

private:
    QString m_text;
    QUrl m_url;
    QString m_refusal;
};
