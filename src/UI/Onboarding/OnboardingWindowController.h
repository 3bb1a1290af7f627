#pragma once

#include "UI/Onboarding/Kit/OKStep.h"

#include <QList>

#include <memory>

class AppSettings;
class L10n;
class OnboardingKitController;
class Permissions;

// The application's onboarding: welcome, the Accessibility permission, a short tutorial and the consent
// to diagnostics. Finishing or closing the window on any page marks the onboarding as completed.
class OnboardingWindowController {
public:
    OnboardingWindowController(AppSettings& settings, const L10n& l10n, Permissions& permissions);
    ~OnboardingWindowController();
    OnboardingWindowController(const OnboardingWindowController&) = delete;
    OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;

    // Opens the window at the first page, or at the permission page; an open window only comes forward.
    void show(bool startAtPermissions);

    // The kit while a window is open.
    OnboardingKitController* kit() const { return m_kit.get(); }

private:
    QList<OKStep> makeSteps() const;
    QString text(const char* key) const;

    struct DeleteLater {
        void operator()(OnboardingKitController* kit) const;
    };

    AppSettings& m_settings;
    const L10n& m_l10n;
    Permissions& m_permissions;
    std::unique_ptr<OnboardingKitController, DeleteLater> m_kit;
    // Lets the completion know whether this controller is still there.
    std::shared_ptr<OnboardingWindowController*> m_self;
};
