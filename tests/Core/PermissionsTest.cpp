#include "Core/Permissions.h"

#include "support/FakeAccessTrust.h"
#include "support/RecordingUrlOpener.h"

#include <gtest/gtest.h>

// No prompt exists here: every request opens the help page, the first of a run too, in every new run.
TEST(Permissions, EveryRequestOpensTheHelpPageFromTheFirstOn)
{
    FakeAccessTrust trust(false);
    RecordingUrlOpener opener;
    Permissions permissions(trust, opener);

    permissions.requestAccessibility();
    EXPECT_EQ(opener.opened, QList<QUrl>{Permissions::accessibilitySettingsURL()});
    permissions.requestAccessibility();
    permissions.requestAccessibility();
    EXPECT_EQ(opener.opened.size(), 3);

    Permissions nextRun(trust, opener);
    nextRun.requestAccessibility();
    ASSERT_EQ(opener.opened.size(), 4);
    EXPECT_EQ(opener.opened.last(), Permissions::accessibilitySettingsURL());
}

TEST(Permissions, OpensTheSettingsPageOnTheProductSite)
{
    FakeAccessTrust trust;
    RecordingUrlOpener opener;
    Permissions(trust, opener).openAccessibilitySettings();
    ASSERT_EQ(opener.opened.size(), 1);
    const QUrl url = opener.opened.first();
    EXPECT_TRUE(url.isValid());
    EXPECT_TRUE(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    // Scheme and path ending are checked but not the host, which may differ between builds.
    EXPECT_TRUE(url.path().endsWith(QLatin1String("/help/linux-accessibility"))) << url.toString().toStdString();
}

TEST(Permissions, TrustIsTheDesktopsAnswer)
{
    RecordingUrlOpener opener;
    for (bool trusted : {true, false}) {
        FakeAccessTrust trust(trusted);
        // Both answers are tried, so a constant result cannot pass.
        EXPECT_EQ(Permissions(trust, opener).isTrusted(), trusted);
    }
}
