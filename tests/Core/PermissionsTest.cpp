/*
 * Checks how Permissions asks for accessibility access, using a fake trust source and an opener
 * that records URLs instead of launching a browser. Whether a request was already made is
 * remembered per instance, so a second instance stands for a new run of the program.
 */
#include "Core/Permissions.h"

#include "support/FakeAccessTrust.h"
#include "support/RecordingUrlOpener.h"

#include <gtest/gtest.h>

TEST(Permissions, FirstRequestOfARunOpensNothingLaterOnesOpenTheSettingsPage)
{
    FakeAccessTrust trust(false);
    RecordingUrlOpener opener;
    Permissions permissions(trust, opener);

    permissions.requestAccessibility();
    EXPECT_TRUE(opener.opened.isEmpty());
    permissions.requestAccessibility();
    permissions.requestAccessibility();
    // Three requests give two URLs, as the first one is silent.
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(opener.opened.at(0), Permissions::accessibilitySettingsURL());

    // A new run prompts again before opening anything.
    Permissions nextRun(trust, opener);
    nextRun.requestAccessibility();
    EXPECT_EQ(opener.opened.size(), 2);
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
