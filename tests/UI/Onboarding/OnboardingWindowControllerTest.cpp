#include "UI/Onboarding/OnboardingWindowController.h"
#include "Core/AppSettings.h"
#include "Core/Permissions.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "UI/Onboarding/Kit/OKConsentRow.h"
#include "UI/Onboarding/Kit/OKKeycap.h"
#include "UI/Onboarding/Kit/OKPermissionRow.h"
#include "UI/Onboarding/Kit/OKRootView.h"
#include "UI/Onboarding/Kit/OKSwitch.h"
#include "UI/Onboarding/Kit/OnboardingKitController.h"
#include "support/EventLoop.h"
#include "support/FakeAccessTrust.h"
#include "support/RecordingUrlOpener.h"
#include "support/SettingsFixture.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
class OnboardingWindowControllerTest : public ::testing::Test {
public:
    OnboardingKitController& kit() { return *onboarding.kit(); }
    OKRootView& root() { return *kit().rootView(); }
    // Lets the dropped kit and window go.
    void settle() { EventLoop::spin(10); }

    SettingsFixture settings;
    TempHome home;
    UserDefaults defaults{home.configHome() + QStringLiteral("/l10n.json")};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    FakeAccessTrust trust{false};
    RecordingUrlOpener opener;
    Permissions permissions{trust, opener};
    OnboardingWindowController onboarding{settings.settings(), l10n, permissions};
};
} // namespace

TEST_F(OnboardingWindowControllerTest, EveryWayOutMarksTheOnboardingCompleted)
{
    const struct {
        const char* name;
        std::function<void(OnboardingWindowControllerTest&)> leave;
    } ways[] = {
        {"close on the welcome page", [](auto& t) { t.kit().window()->close(); }},
        {"close on the waiting permission page",
         [](auto& t) {
             t.root().advance();
             t.kit().window()->close();
         }},
        {"Get Started",
         [](auto& t) {
             for (int i = 0; i < 3; ++i)
                 t.root().advance();
             ASSERT_EQ(t.root().primaryButton()->text(), QStringLiteral("Get Started"));
             t.root().primaryButton()->click();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        settings.settings().setOnboardingCompleted(false);
        onboarding.show(false);
        ASSERT_TRUE(onboarding.kit());
        way.leave(*this);
        EXPECT_TRUE(settings.settings().onboardingCompleted());
        EXPECT_FALSE(onboarding.kit());
        EXPECT_TRUE(settings.defaults->boolValue(QStringLiteral("onboardingCompleted")));
        settle();
    }
}

TEST_F(OnboardingWindowControllerTest, PermissionPageWaitsThenMovesOnWhenTrustArrives)
{
    onboarding.show(true);
    ASSERT_EQ(root().index(), 1);
    ASSERT_TRUE(root().backButton());
    ASSERT_TRUE(root().skipButton());
    EXPECT_EQ(root().skipButton()->text(), QStringLiteral("Skip for now"));
    auto* row = root().findChild<OKPermissionRow*>();
    ASSERT_TRUE(row && row->grantButton());
    EXPECT_EQ(row->grantButton()->text(), QStringLiteral("Allow"));
    // No prompt exists here: the first press already opens the help page.
    row->grantButton()->click();
    EXPECT_EQ(opener.opened, QList<QUrl>{Permissions::accessibilitySettingsURL()});

    trust.trusted = true;
    // The real one-second timer moves the page on.
    EXPECT_TRUE(EventLoop::waitUntil([&] { return root().index() == 2; }, 3000));
}

TEST_F(OnboardingWindowControllerTest, GrantedOnArrivalShowsAllowedAndWaitsForContinue)
{
    trust.trusted = true;
    onboarding.show(true);
    EXPECT_EQ(root().primaryButton()->text(), QStringLiteral("Continue"));
    auto* row = root().findChild<OKPermissionRow*>();
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->grantButton());
    EventLoop::spin(1200);
    EXPECT_EQ(root().index(), 1);
}

TEST_F(OnboardingWindowControllerTest, ConsentSwitchesWriteAtOnce)
{
    onboarding.show(false);
    for (int i = 0; i < 3; ++i)
        root().advance();
    const auto rows = root().findChildren<OKConsentRow*>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0]->toggle()->isChecked());
    EXPECT_TRUE(rows[1]->toggle()->isChecked());
    rows[0]->toggle()->click();
    EXPECT_FALSE(settings.defaults->boolValue(QStringLiteral("improveDataSharing")));
    EXPECT_TRUE(settings.settings().crashReportingEnabled());
    rows[1]->toggle()->click();
    EXPECT_FALSE(settings.defaults->boolValue(QStringLiteral("crashReportingEnabled")));
    EXPECT_FALSE(settings.settings().improveDataSharing());
    // Stored whether or not the user then finishes.
    kit().window()->close();
    EXPECT_FALSE(settings.settings().crashReportingEnabled());
}

TEST_F(OnboardingWindowControllerTest, GuideWhileOpenKeepsThePageAndAfterCompletionStartsAgain)
{
    onboarding.show(false);
    root().advance();
    root().advance();
    onboarding.show(false);
    EXPECT_EQ(root().index(), 2);
    kit().window()->close();
    settle();
    onboarding.show(false);
    EXPECT_EQ(root().index(), 0);
}

// The pages name this desktop's keys, as the palette and the settings do: no key glyph of another platform.
TEST_F(OnboardingWindowControllerTest, PagesNameTheKeysOfThisDesktop)
{
    const auto shownTexts = [this] {
        QStringList texts;
        for (const QLabel* label : root().findChildren<QLabel*>())
            texts.append(label->text());
        for (const OKKeycap* cap : root().findChildren<OKKeycap*>())
            texts.append(cap->text());
        return texts;
    };
    const auto glyphs = [](const QStringList& texts) {
        QStringList found;
        for (const QString& text : texts)
            for (const QChar c : {QChar(0x2318), QChar(0x21E7), QChar(0x2325), QChar(0x21A9)})
                if (text.contains(c))
                    found.append(text);
        return found;
    };
    trust.trusted = true;
    onboarding.show(true);
    ASSERT_EQ(root().index(), 1);
    const QStringList permissionPage = shownTexts();
    EXPECT_EQ(glyphs(permissionPage), QStringList());
    EXPECT_TRUE(permissionPage.join(u'\n').contains(QStringLiteral("Ctrl+V"))) << qPrintable(permissionPage.join(u'|'));

    root().primaryButton()->click();
    ASSERT_TRUE(EventLoop::waitUntil([&] { return root().index() == 2; }, 3000));
    EventLoop::spin(10);
    const QStringList tutorialPage = shownTexts();
    EXPECT_EQ(glyphs(tutorialPage), QStringList());
    for (const char* key : {"Ctrl", "Shift", "Alt", "Enter"})
        EXPECT_TRUE(tutorialPage.contains(QString::fromLatin1(key))) << key;
}
