/*
 * Builds the onboarding view from small hand-made steps, presses its buttons and calls its timer
 * slot directly, so no test waits for real time. The Root helper owns the view and records what it
 * reports through its height and finish callbacks. The tests then read the page index, the buttons
 * present and the heights. The last group checks the small widgets the pages are made of: keycap,
 * page dots, permission row and waiting dots.
 */
#include "UI/Onboarding/Kit/OKRootView.h"
#include "UI/Onboarding/Kit/OKKeycap.h"
#include "UI/Onboarding/Kit/OKPageDots.h"
#include "UI/Onboarding/Kit/OKPermissionRow.h"
#include "UI/Onboarding/Kit/OKTheme.h"
#include "UI/Onboarding/Kit/OKWaitingDots.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {
using Kind = OKStep::Kind;

// The texts are functions, not strings, so the view asks for them when it needs them. The order is
// positional: continue, start, waiting, skip, back.
OKStrings strings()
{
    const auto t = [](const char* s) { return [s] { return QString::fromLatin1(s); }; };
    return {t("Continue"), t("Get Started"), t("Waiting"), t("Later"), t("Back")};
}

// Returns a factory that makes a new label on each call. The fixed height makes the content height
// predictable for the scroll test.
OKStep::Content label(int height = 20)
{
    return [height] {
        auto* l = new QLabel(QStringLiteral("body"));
        l->setFixedHeight(height);
        return QList<QWidget*>{l};
    };
}

OKStep plain(Kind kind, std::function<bool()> primaryAction = {})
{
    return OKStep(kind, {}, false, {}, std::move(primaryAction), {}, {}, label());
}

// The step keeps a reference to granted, so a test can grant the permission later by changing its
// own variable. That variable must outlive the step, which is why the tests declare it before the
// Root.
OKStep permission(bool& granted, bool skippable)
{
    return OKStep(
        Kind::permissions, [&granted] { return granted; }, skippable, {}, {}, {}, {}, label());
}

// Holds one view together with what it reports. The callbacks capture this, so a Root must stay
// where it was built.
struct Root {
    Root(QList<OKStep> steps, int index = 0, bool pinned = false, qreal maxContentHeight = 860)
        : view({.steps = std::move(steps),
                .strings = strings(),
                .pinned = pinned,
                .maxContentHeight = maxContentHeight,
                .onHeight = [this](qreal h) { reported.append(h); },
                .onFinish = [this] { ++finished; },
                .index = index})
    {
    }
    // The two records stand before the view because members are built in declaration order, and
    // the view may report a height while it is still being constructed.
    QList<qreal> reported;
    int finished = 0;
    OKRootView view;
};
} // namespace

TEST(OKRootViewTest, OneStepFinishesAtOnceWithoutABackLink)
{
    Root root({plain(Kind::welcome)});
    EXPECT_FALSE(root.view.backButton());
    ASSERT_TRUE(root.view.primaryButton());
    EXPECT_EQ(root.view.primaryButton()->text(), QStringLiteral("Continue"));
    root.view.primaryButton()->click();
    EXPECT_EQ(root.finished, 1);
}

TEST(OKRootViewTest, BackLinkFromTheSecondPageOnAndConsentStartText)
{
    bool granted = false;
    // The path is welcome, waiting permission page, skip to consent, then back twice. The start
    // text belongs to the consent kind: a lone welcome page is also the last one and still says
    // Continue.
    Root root({plain(Kind::welcome), permission(granted, true), plain(Kind::consent)});
    EXPECT_FALSE(root.view.backButton());
    root.view.primaryButton()->click();
    ASSERT_EQ(root.view.index(), 1);
    ASSERT_TRUE(root.view.backButton()); // also on a waiting permission page
    EXPECT_EQ(root.view.backButton()->text(), QStringLiteral("Back"));
    root.view.skipButton()->click();
    ASSERT_EQ(root.view.index(), 2);
    EXPECT_EQ(root.view.primaryButton()->text(), QStringLiteral("Get Started"));
    root.view.backButton()->click();
    EXPECT_EQ(root.view.index(), 1);
    root.view.backButton()->click();
    EXPECT_EQ(root.view.index(), 0);
    EXPECT_EQ(root.view.primaryButton()->text(), QStringLiteral("Continue"));
    EXPECT_EQ(root.finished, 0);
}

TEST(OKRootViewTest, StepTitlesAndActionsDecide)
{
    int pressed = 0;
    bool allow = false;
    // A title supplied by the step replaces the default one for its kind. Both actions return
    // whether the view may move on, and the step captures pressed and allow by reference so the
    // test can change the answer between clicks.
    QList<OKStep> steps{OKStep(
                            Kind::consent, {}, false, [] { return QStringLiteral("Mine"); },
                            [&] {
                                ++pressed;
                                return allow;
                            },
                            [] { return QStringLiteral("Other"); }, [] { return false; }, label()),
                        plain(Kind::tutorial)};
    Root root(steps);
    EXPECT_EQ(root.view.primaryButton()->text(), QStringLiteral("Mine"));
    root.view.primaryButton()->click();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(root.view.index(), 0); // false stays
    ASSERT_TRUE(root.view.secondaryButton());
    // The secondary action returns false too, so this click must leave the page where it is.
    root.view.secondaryButton()->click();
    EXPECT_EQ(root.view.index(), 0);
    allow = true;
    root.view.primaryButton()->click();
    EXPECT_EQ(root.view.index(), 1);
}

TEST(OKRootViewTest, WaitingFooterAndSkipLinkOnlyWhenSkippable)
{
    for (const bool skippable : {true, false}) {
        SCOPED_TRACE(skippable);
        bool granted = false;
        Root root({permission(granted, skippable), plain(Kind::tutorial)});
        EXPECT_TRUE(root.view.waitingForGrant());
        // While the permission is missing, the dots take the place of the primary button. Without
        // a skip link the page then offers no button that leads forward.
        EXPECT_FALSE(root.view.primaryButton());
        EXPECT_TRUE(root.view.findChild<OKWaitingDots*>());
        EXPECT_EQ(bool(root.view.skipButton()), skippable);
    }
}

TEST(OKRootViewTest, AutomaticAdvanceOnlyWhenThePermissionArrivesWhileWaiting)
{
    // What counts is the change from missing to granted while the page waits. A permission that
    // was there on arrival never changes, so the user presses the button, and a pinned page stays
    // put even when the change comes.
    const struct {
        const char* name;
        bool grantedOnArrival;
        bool pinned;
        bool advances;
    } cases[] = {
        {"arrives while waiting", false, false, true},
        {"arrives while waiting, pinned", false, true, false},
        {"granted on arrival", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool granted = c.grantedOnArrival;
        Root root({permission(granted, true), plain(Kind::tutorial)}, 0, c.pinned);
        EXPECT_EQ(bool(root.view.primaryButton()), c.grantedOnArrival);
        // The first tick comes before the change, so it shows that ticking alone does not advance.
        root.view.onTick();
        EXPECT_EQ(root.view.index(), 0); // still missing, or granted from the start
        granted = true;
        root.view.onTick();
        EXPECT_EQ(root.view.index(), c.advances ? 1 : 0);
        if (!c.advances) { // the button comes back in place of the dots
            EXPECT_TRUE(root.view.primaryButton());
        }
    }
}

TEST(OKRootViewTest, TheTimerActsOnlyOnPermissionPages)
{
    Root root({plain(Kind::welcome), plain(Kind::tutorial)});
    root.view.onTick();
    EXPECT_EQ(root.view.tick(), 0);
    bool granted = true;
    // The tick counter moves here although the permission is already granted, so the kind of page
    // decides and not the waiting state.
    Root onPermission({permission(granted, false)});
    onPermission.view.onTick();
    EXPECT_EQ(onPermission.view.tick(), 1);
}

TEST(OKRootViewTest, ScrollAreaGrowsToTheLimitThenScrolls)
{
    // The first case fits: 200 becomes 240 with padding. The second needs 940 and is cut at 860
    // less the footer. In the third, 100 less the footer falls below the minimum, so the area is
    // 120 high.
    const struct {
        int contentHeight;
        qreal maxContentHeight;
        bool scrolls;
    } cases[] = {{200, 860, false}, {900, 860, true}, {900, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentHeight);
        Root root({OKStep(Kind::welcome, {}, false, {}, {}, {}, {}, label(c.contentHeight))}, 0, false,
                  c.maxContentHeight);
        // The view adds 34 and 6 of vertical padding around the content.
        const qreal padded = c.contentHeight + 34 + 6;
        EXPECT_EQ(root.view.contentHeight(), padded);
        // The footer is taken off the limit first, and the floor of 120 keeps some content visible
        // however small the limit is.
        const qreal available = std::max(c.maxContentHeight - root.view.footerHeight(), qreal(120));
        EXPECT_EQ(root.view.scrollHeight(), int(std::min(available, padded)));
        EXPECT_EQ(root.view.scrolls(), c.scrolls);
        ASSERT_FALSE(root.reported.isEmpty());
        // The reported height covers the scroll area and the footer together, so it is the height
        // the whole view needs.
        EXPECT_EQ(root.reported.last(), root.view.scrollHeight() + root.view.footerHeight());
    }
}

TEST(OKKitViewsTest, KeycapSizes)
{
    OKKeycap command(QStringLiteral("⌘"));
    EXPECT_EQ(command.sizeHint(), QSize(26, 24));
    OKKeycap wide(QStringLiteral("Return"));
    // Text width depends on the fonts installed, so it is measured with the keycap's own font. The
    // cap adds 16 to it and is never narrower than 26.
    const int text = int(std::ceil(QFontMetricsF(wide.font()).horizontalAdvance(QStringLiteral("Return"))));
    EXPECT_EQ(wide.sizeHint(), QSize(std::max(26, text + 16), 24));
    OKKeycap two(QStringLiteral("F1"));
    EXPECT_GE(two.sizeHint().width(), 26);
}

TEST(OKKitViewsTest, PageDotsAccentOnlyTheCurrentPage)
{
    OKPageDots one(0, 1);
    EXPECT_EQ(one.dotColour(0), OKTheme::accent());
    // Index 5 lies beyond the four dots. It must be harmless and leave them all without the
    // accent.
    OKPageDots beyond(5, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(beyond.dotColour(i), OKTheme::accent());
    // Four dots of 6 and three gaps of 5 make 39 wide.
    EXPECT_EQ(beyond.sizeHint(), QSize(4 * 6 + 3 * 5, 6));
}

TEST(OKKitViewsTest, PermissionRowFollowsGranted)
{
    OKPermissionRow missing(QStringLiteral("keyboard"), QStringLiteral("T"), QStringLiteral("B"), false,
                            QStringLiteral("Allow"), QStringLiteral("Allowed"), [] {});
    ASSERT_TRUE(missing.grantButton());
    EXPECT_EQ(missing.grantButton()->text(), QStringLiteral("Allow"));
    // The chip's object name ends in the symbol it shows. A missing permission shows its own
    // symbol, and a granted one shows the checkmark instead.
    EXPECT_TRUE(missing.findChild<QWidget*>(QStringLiteral("chip.keyboard")));
    OKPermissionRow granted(QStringLiteral("keyboard"), QStringLiteral("T"), QStringLiteral("B"), true,
                            QStringLiteral("Allow"), QStringLiteral("Allowed"), [] {});
    EXPECT_FALSE(granted.grantButton());
    EXPECT_TRUE(granted.findChild<QWidget*>(QStringLiteral("chip.checkmark")));
    EXPECT_EQ(granted.findChild<QLabel*>(QStringLiteral("granted"))->text(), QStringLiteral("Allowed"));
}

TEST(OKKitViewsTest, WaitingDotsStepThroughThree)
{
    OKWaitingDots dots(QStringLiteral("Waiting"));
    // The starting phase is recorded before the first step, so four steps give five entries and
    // the last two show the wrap back to 0.
    QList<int> phases{dots.phase()};
    for (int i = 0; i < 4; ++i) {
        dots.step();
        phases.append(dots.phase());
    }
    EXPECT_EQ(phases, (QList<int>{0, 1, 2, 0, 1}));
}
