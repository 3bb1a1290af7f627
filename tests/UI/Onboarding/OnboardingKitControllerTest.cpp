/*
 * Opens the onboarding window through its controller and checks which page it starts on, how it is
 * resized and which callback ends it. The Kit helper supplies the steps, a made-up screen and
 * counters for the callbacks. PageVariable sets the environment variable that can pin the start
 * page, and it has to exist before show() is called. Pages are moved by calling the root view
 * directly, so no clicks or timers are involved.
 */
#include "UI/Onboarding/Kit/OnboardingKitController.h"
#include "UI/Onboarding/Kit/OKRootView.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {
using Kind = OKStep::Kind;

// The third argument makes the page skippable. The empty ones leave the titles and actions at
// their defaults.
OKStep page(Kind kind, std::function<bool()> granted = {})
{
    return OKStep(kind, std::move(granted), true, {}, {}, {}, {},
                  [] { return QList<QWidget*>{new QLabel(QStringLiteral("page"))}; });
}

OKStrings strings()
{
    const auto t = [](const char* s) { return [s] { return QString::fromLatin1(s); }; };
    return {t("Continue"), t("Get Started"), t("Waiting"), t("Later"), t("Back")};
}

// One controller with its surroundings. The callbacks capture this, so the counters and granted
// are declared before the controller and outlive it.
struct Kit {
    explicit Kit(QList<Kind> kinds, std::optional<QRect> screen = QRect(0, 0, 1280, 1000))
        : controller(
              [kinds, this] {
                  ++built;
                  QList<OKStep> steps;
                  for (Kind k : kinds)
                      steps.append(page(k, [this] { return granted; }));
                  return steps;
              },
              strings, [this] { ++completed; }, [this] { ++closed; }, {})
    {
        // Replaces the lookup of the real screen, so the size limits do not depend on the machine.
        // An empty optional stands for having no screen.
        controller.setVisibleFrame([screen] { return screen; });
    }

    // built counts how often the steps were requested, which tells a reused window from a new one.
    int built = 0, completed = 0, closed = 0;
    bool granted = false;
    OnboardingKitController controller;
};

// The environment belongs to the whole process, so the destructor removes the variable and the
// next case starts without it. An absent value unsets it at once, in case the shell had set it.
class PageVariable {
public:
    explicit PageVariable(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv("VARNOTH_ONBOARDING_PAGE", *value);
        else
            qunsetenv("VARNOTH_ONBOARDING_PAGE");
    }
    ~PageVariable() { qunsetenv("VARNOTH_ONBOARDING_PAGE"); }
};

const QList<Kind> kFour = {Kind::welcome, Kind::permissions, Kind::tutorial, Kind::consent};
} // namespace

TEST(OnboardingKitControllerTest, StartPage)
{
    // The four pages have indexes 0 to 3, so "9" is clamped to 3 and "-3" to 0, and both still
    // pin. Text that is not a plain integer, such as "abc" or " 2", is ignored: the page then
    // follows atPermissions and stays unpinned.
    const struct {
        QList<Kind> kinds;
        bool atPermissions;
        std::optional<QByteArray> page;
        int index;
        bool pinned;
    } cases[] = {
        {kFour, false, std::nullopt, 0, false},
        {kFour, true, std::nullopt, 1, false},
        {{Kind::welcome, Kind::tutorial}, true, std::nullopt, 0, false}, // no permission page
        {kFour, true, "0", 0, true},                                     // the variable wins
        {kFour, false, "2", 2, true},
        {kFour, false, "9", 3, true},
        {kFour, false, "-3", 0, true},
        {kFour, false, "+1", 1, true},
        {kFour, true, "abc", 1, false},
        {kFour, false, "", 0, false},
        {kFour, true, " 2", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.atPermissions << " " << (c.page ? c.page->constData() : "<unset>"));
        PageVariable variable(c.page);
        Kit kit(c.kinds);
        kit.controller.show(c.atPermissions);
        ASSERT_TRUE(kit.controller.rootView());
        EXPECT_EQ(kit.controller.rootView()->index(), c.index);
        EXPECT_EQ(kit.controller.window()->width(), 360);
        // Pinned or not shows when the permission arrives while the page waits: only unpinned moves on.
        if (c.kinds[c.index] == Kind::permissions) {
            // The pinned flag is tested by its effect. From page 1 an unpinned view moves on to 2,
            // while the "+1" case stays on 1.
            kit.granted = true;
            kit.controller.rootView()->onTick();
            EXPECT_EQ(kit.controller.rootView()->index(), c.pinned ? c.index : c.index + 1);
        }
    }
}

TEST(OnboardingKitControllerTest, ShowingAnOpenWindowKeepsItsPage)
{
    Kit kit(kFour);
    kit.controller.show(false);
    // Two advances lead past the permission page to index 2, although nothing was granted.
    kit.controller.rootView()->advance();
    kit.controller.rootView()->advance();
    QWidget* window = kit.controller.window();
    // Asking for the permission page has no effect while the window is open: same window, same
    // page, and the steps are not built again.
    kit.controller.show(true);
    EXPECT_EQ(kit.controller.window(), window);
    EXPECT_EQ(kit.controller.rootView()->index(), 2);
    EXPECT_EQ(kit.built, 1);
}

TEST(OnboardingKitControllerTest, ResizeRoundsAndKeepsTheTopEdge)
{
    // Halves round up, so 612.5 gives 613. Zero and negative reports leave the height alone. On
    // the 700 high screen the limit is 660, which is 40 less than the screen, so a report of 900
    // is cut to it.
    const struct {
        int screenHeight;
        int before;
        qreal report;
        int after;
    } cases[] = {
        {1000, 400, 612.4, 612}, {1000, 400, 612.5, 613}, {1000, 612, 612.4, 612}, {1000, 613, 612.5, 613},
        {1000, 400, 0, 400},     {1000, 400, -5, 400},    {700, 400, 900, 660},    {700, 400, 660.4, 660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenHeight << " " << c.before << " " << c.report);
        Kit kit({Kind::welcome}, QRect(0, 0, 1280, c.screenHeight));
        kit.controller.show(false);
        QWidget* window = kit.controller.window();
        // Starts from a known height and position, so a change can come only from the resize()
        // below.
        window->setFixedSize(360, c.before);
        window->move(100, 20);
        kit.controller.resize(c.report);
        EXPECT_EQ(window->height(), c.after);
        EXPECT_EQ(window->width(), 360);
        EXPECT_EQ(window->frameGeometry().top(), 20);
    }
}

TEST(OnboardingKitControllerTest, GrowingPastTheScreenBottomMovesTheWindowUp)
{
    Kit kit({Kind::welcome}, QRect(0, 0, 1280, 800));
    kit.controller.show(false);
    QWidget* window = kit.controller.window();
    window->setFixedSize(360, 300);
    window->move(100, 400);
    // From top 400 the new height would end at 1000 on a screen 800 high, so the window has to
    // move up.
    kit.controller.resize(600);
    EXPECT_EQ(window->height(), 600);
    // QRect::bottom() is the last row inside the rectangle, so 799 means flush with the lower edge
    // of the 800 high screen.
    EXPECT_EQ(window->frameGeometry().bottom(), 799);
    EXPECT_EQ(window->x(), 100);
}

TEST(OnboardingKitControllerTest, WithoutAScreenTheLimitIs860)
{
    Kit kit({Kind::welcome}, std::nullopt);
    kit.controller.show(false);
    kit.controller.resize(2000);
    EXPECT_EQ(kit.controller.window()->height(), 860);
}

TEST(OnboardingKitControllerTest, FinishAndCloseEachCallExactlyOneCallback)
{
    {
        Kit kit({Kind::welcome, Kind::consent});
        kit.controller.show(false);
        kit.controller.rootView()->advance();
        kit.controller.rootView()->advance(); // the last page's primary action
        EXPECT_EQ(kit.completed, 1);
        EXPECT_EQ(kit.closed, 0);
        // The controller lets go of its window when it ends, so a pointer taken from window()
        // earlier must not be used after this.
        EXPECT_FALSE(kit.controller.window());
    }
    {
        Kit kit({Kind::welcome, Kind::consent});
        kit.controller.show(false);
        // Closing the window by hand counts as closed, not as completed.
        kit.controller.window()->close();
        EXPECT_EQ(kit.completed, 0);
        EXPECT_EQ(kit.closed, 1);
        EXPECT_FALSE(kit.controller.window());
        // A new window starts afresh.
        kit.controller.show(false);
        EXPECT_EQ(kit.built, 2);
        EXPECT_EQ(kit.controller.rootView()->index(), 0);
    }
}
