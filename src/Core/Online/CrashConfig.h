#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class ServiceOrigin;
class UserDefaults;

// The crash reports' fixed values and the two user defaults they read.
class CrashConfig {
public:
    CrashConfig() = delete;

    static QString path(); // "/api/crash"
    // The origin followed by path(); none when the origin is not one we send to.
    static std::optional<QUrl> endpoint(const ServiceOrigin& origin);
    // The user default "crashInstallID"; when there is none, a new random UUID (36 characters, upper case)
    // is stored there first. Shared by crash reports, usage statistics and tester uploads; thread-safe.
    static QString installID(UserDefaults& defaults);
    // The user default "crashReportingEnabled"; true unless it holds the boolean false.
    static bool reportingEnabled(const UserDefaults& defaults);
};
