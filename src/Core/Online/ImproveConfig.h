#pragma once

#include <QString>

class UserDefaults;

// The usage statistics' switch and the installation's identifier, read from the user defaults at every use,
// so a change made through the settings takes effect at the next record or flush.
class ImproveConfig {
public:
    static constexpr const char* endpointPath = "/api/improve";

    explicit ImproveConfig(UserDefaults& defaults);

    // "improveDataSharing": on unless it holds the boolean false.
    bool enabled() const;
    // "crashInstallID"; made (a random upper-case UUID) and stored when absent. Crash reports and tester
    // uploads send the same identifier.
    QString installID() const;

private:
    UserDefaults& m_defaults;
};
