/*
 * Tests the conditions in order: forced or unfinished onboarding wins, so the trust check is
 * called only once onboarding is completed and not forced.
 */
#include "App/OnboardingStep.h"

#include "Core/AppSettings.h"
#include "UI/Onboarding/Kit/OnboardingKitEnv.h"

OnboardingStep::OnboardingStep(AppSettings& settings, std::function<bool()> accessibilityTrusted,
                               std::function<void(bool)> showOnboarding)
    : m_settings(settings), m_trusted(std::move(accessibilityTrusted)), m_show(std::move(showOnboarding))
{
}

void OnboardingStep::launch()
{
    if (OnboardingKitEnv::forced({}) || !m_settings.onboardingCompleted())
        m_show(false);
    else if (!m_trusted())
        m_show(true);
}
