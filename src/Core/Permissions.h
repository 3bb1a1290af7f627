#pragma once

#include <QUrl>

class AccessTrust;
class UrlOpener;

// The permission to post synthetic keys. Trust comes from the desktop (see AccessTrust); there is no
// system prompt here, so every request, the first of a run included, opens the help page that explains
// how to grant it: a press of "Allow" never goes without an answer.
class Permissions {
public:
    Permissions(AccessTrust& trust, UrlOpener& opener);
    // The run's permissions, as registered by the composition root.
    static Permissions& shared();
    // Registers the run's permissions (not owned); nullptr unregisters them.
    static void setShared(Permissions* permissions);

    bool isTrusted();
    void openAccessibilitySettings();
    void requestAccessibility();

    static QUrl accessibilitySettingsURL();

private:
    AccessTrust& m_trust;
    UrlOpener& m_opener;
};
