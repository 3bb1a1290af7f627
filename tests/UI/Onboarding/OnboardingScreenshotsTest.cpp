#include "Core/Permissions.h"
#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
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

#include <QAbstractButton>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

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

// What an onboarding window needs, for the fixtures below.
struct OnboardingPictures {
    SettingsFixture settings;
    TempHome home;
    UserDefaults defaults{home.configHome() + QStringLiteral("/l10n.json")};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    FakeAccessTrust trust{true};
    RecordingUrlOpener opener;
    Permissions permissions{trust, opener};

    // Opens a window on the first page and hands each of the four pages, once faded in, to `visit`.
    void eachPage(const std::function<void(int page, OKRootView& root, QWidget& window)>& visit)
    {
        OnboardingWindowController onboarding(settings.settings(), l10n, permissions);
        onboarding.show(false);
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(page);
            OKRootView& root = *onboarding.kit()->rootView();
            ASSERT_EQ(root.index(), page);
            // The page has faded in once no fade is left on it.
            ASSERT_TRUE(EventLoop::waitUntil([&] { return !root.findChild<QGraphicsOpacityEffect*>(); }));
            visit(page, root, *onboarding.kit()->window());
            root.advance();
        }
    }
};

// The controls and texts of the window that do not show whole: laid out past their parent's edge, or given
// less room than their text needs.
QStringList cutOff(const QWidget& window)
{
    QStringList cut;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || !w->parentWidget())
            continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        const QString name = label    ? label->text()
                             : button ? button->text()
                                      : QString::fromLatin1(w->metaObject()->className());
        if (!w->parentWidget()->rect().contains(w->geometry()))
            cut.append(QStringLiteral("outside its parent: ") + name);
        if (label && label->wordWrap() && label->height() < label->heightForWidth(label->width()))
            cut.append(QStringLiteral("too low: ") + name);
        if ((label || button) && w->width() < w->minimumSizeHint().width())
            cut.append(QStringLiteral("too narrow: ") + name);
    }
    return cut;
}

class OnboardingScreenshotsTest : public ::testing::TestWithParam<bool>, protected OnboardingPictures {};
class OnboardingLanguageScreenshots : public ::testing::Test, protected OnboardingPictures {};
} // namespace

TEST_P(OnboardingScreenshotsTest, FourPages)
{
    const bool dark = GetParam();
    PaletteScope scope(dark);
    const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const bool waiting : {false, true}) {
        trust.trusted = !waiting;
        eachPage([&](int page, OKRootView& root, QWidget& window) {
            EXPECT_EQ(window.width(), 360);
            EXPECT_EQ(window.height(), root.scrollHeight() + int(root.footerHeight()));
            EXPECT_FALSE(root.scrolls());
            const QImage image = window.grab().toImage();
            EXPECT_GT(distinctColours(image), 20);
            if (!waiting || page == 1)
                image.save(screenshotPath(QStringLiteral("onboarding-%1%2-%3.png")
                                              .arg(page)
                                              .arg(waiting ? QStringLiteral("-waiting") : QString())
                                              .arg(appearance)));
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, OnboardingScreenshotsTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "dark" : "light"; });

// Every language's pages, light, with the permission page waiting (its button, link and skip link shown):
// each fits the window without scrolling or cutting a text, and the pictures are there for a person to read.
TEST_F(OnboardingLanguageScreenshots, EveryLanguage)
{
    PaletteScope scope(false);
    trust.trusted = false;
    for (const AppLanguage language : AppLanguages::allCases()) {
        const QString code = AppLanguages::toString(language);
        SCOPED_TRACE(code.toStdString());
        l10n.apply(code);
        eachPage([&](int page, OKRootView& root, QWidget& window) {
            EXPECT_FALSE(root.scrolls());
            const QStringList cut = cutOff(window);
            EXPECT_TRUE(cut.isEmpty()) << qPrintable(cut.join(QStringLiteral(" | ")));
            const QImage image = window.grab().toImage();
            EXPECT_GT(distinctColours(image), 20);
            image.save(screenshotPath(QStringLiteral("onboarding-%1-%2.png").arg(code).arg(page)));
        });
    }
    FrameworkLanguage::setCode(std::nullopt);
    QLocale::setDefault(QLocale::system());
}
