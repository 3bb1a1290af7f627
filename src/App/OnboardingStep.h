#pragma once

#include "App/LaunchStep.h"

#include <functional>

class AppSettings;

// Decides at launch whether the onboarding window opens: at the first page when the environment forces
// it or it was never completed; at the permission page when it was completed but the Accessibility trust
// is missing; otherwise not at all.
class OnboardingStep final : public LaunchStep {
public:
    OnboardingStep(AppSettings& settings, std::function<bool()> accessibilityTrusted,
                   std::function<void(bool startAtPermissions)> showOnboarding);
    void launch() override;

private:
    AppSettings& m_settings;
    std::function<bool()> m_trusted;
    std::function<void(bool)> m_show;
};
