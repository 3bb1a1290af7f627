#pragma once

#include "Platform/CrashDiagnostics.h"

#include <QJsonObject>

class UserDefaults;
class WebClient;

// Sends one report to the web service for each crash the diagnostics service delivers, while the user's
// crash-report switch is on. Nothing is kept or retried, and no account token is sent: a report that
// cannot be sent is lost. Holds no state of its own, so deliveries on any thread need no lock.
class CrashReporter final : public CrashDiagnostics::Subscriber {
public:
    CrashReporter(WebClient& client, UserDefaults& defaults);

    void didReceive(const QList<DiagnosticPayload>& payloads) override;

private:
    QJsonObject report(const CrashDiagnostic& diagnostic) const;
    void send(const QJsonObject& report);

    WebClient& m_client;
    UserDefaults& m_defaults;
};
