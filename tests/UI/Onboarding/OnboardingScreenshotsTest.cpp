/*
 * Walks through the real onboarding window page by page, once with the permission granted and once
 * without, in both palettes. On each page it checks the window's size and that something was drawn
 * before it saves an image. The fixture replaces the system's trust check and link opening with
 * fakes and keeps settings in a temporary home.
 */
#include "Core/Permissions.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "UI/Onboarding/Kit/OKRootView.h"
#include "UI/Onboarding/Kit/OnboardingKitController.h"
#include "UI/Onboarding/OnboardingWindowController.h"
#include "support/EventLoop.h"
#include "support/FakeAccessTrust.h"
#include "support/PaletteScope.h"
#include "support/RecordingUrlOpener.h"
#include "support/SettingsFixture.h"
#include "support/TempHome.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

// Renders the four onboarding pages (and the permission page while it waits) as the window shows them,
// light and dark, into the build folder (screenshots/), for a person to look at after a change to the look.
namespace {
QString screenshotPath(const QString& name)
{
    const QString dir = QStringLiteral(TOVANELLE_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Samples every second pixel in both directions, a quarter of the image, which is enough to tell a
// drawn page from a blank one.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// The members are built from the ones above them: defaults needs home, l10n needs defaults, and
// permissions needs trust and opener. Keep this order.
class OnboardingScreenshotsTest : public ::testing::TestWithParam<bool> {
protected:
    SettingsFixture settings;
    TempHome home;
    UserDefaults defaults{home.configHome() + QStringLiteral("/l10n.json")};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    FakeAccessTrust trust{true};
    RecordingUrlOpener opener;
    Permissions permissions{trust, opener};
};
} // namespace

TEST_P(OnboardingScreenshotsTest, FourPages)
{
    const bool dark = GetParam();
    PaletteScope scope(dark);
    const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const bool waiting : {false, true}) {
        // Set before the controller exists, so the pages find the permission state in place from
        // the start.
        trust.trusted = !waiting;
        OnboardingWindowController onboarding(settings.settings(), l10n, permissions);
        onboarding.show(false);
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(page);
            // Fetched anew for each page and not used after advance(), because the last advance
            // ends the onboarding.
            OKRootView& root = *onboarding.kit()->rootView();
            ASSERT_EQ(root.index(), page);
            EventLoop::spin(250); // the page's fade-in
            QWidget& window = *onboarding.kit()->window();
            EXPECT_EQ(window.width(), 360);
            EXPECT_EQ(window.height(), root.scrollHeight() + int(root.footerHeight()));
            // The pages must fit without scrolling, or the image would miss part of the content.
            EXPECT_FALSE(root.scrolls());
            const QImage image = window.grab().toImage();
            EXPECT_GT(distinctColours(image), 20);
            // Without the permission only page 1 is kept, so a palette gives five images: four
            // granted and one waiting.
            if (!waiting || page == 1)
                image.save(screenshotPath(QStringLiteral("onboarding-%1%2-%3.png")
                                              .arg(page)
                                              .arg(waiting ? QStringLiteral("-waiting") : QString())
                                              .arg(appearance)));
            root.advance();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, OnboardingScreenshotsTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "dark" : "light"; });
