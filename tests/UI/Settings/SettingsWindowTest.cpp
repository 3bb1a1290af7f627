/*
 * Drives the real settings window and checks what a user would then see in it. Most tests call
 * make() to build a controller from the fixture's services, then show(), and read the outcome back
 * through the controller's view: the pane, the labels and the sidebar rows. The window is
 * destroyed once it is closed while the controller stays, so the chosen tab has to be kept outside
 * the window. Deletion, layout and the hand-over from a second process need a running event loop,
 * which is why waits stand between action and check.
 */
#include "Platform/AppInfo.h"
#include "Platform/Qt/UrlCallback.h"
#include "Platform/Scheduler.h"
#include "SettingsWindowFixture.h"
#include "UI/Controls/KVPillButton.h"
#include "UI/Controls/PillButton.h"
#include "UI/Controls/SettingsCard.h"
#include "UI/Controls/SettingsRow.h"
#include "UI/Controls/SlimScrollBar.h"
#include "UI/Controls/Symbols.h"
#include "UI/Controls/TesterModeIcon.h"
#include "UI/Settings/AboutTab.h"
#include "UI/Settings/AccountTab.h"
#include "UI/Settings/AppPickerDialog.h"
#include "UI/Settings/BlendScroller.h"
#include "UI/Settings/GeneralTab.h"
#include "UI/Settings/HistoryTab.h"
#include "UI/Settings/IconChip.h"
#include "UI/Settings/PermissionsTab.h"
#include "UI/Settings/PrivacyTab.h"
#include "UI/Settings/SettingsSidebar.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsWindowController.h"
#include "UI/Settings/SidebarRow.h"
#include "UI/Settings/UpdaterController.h"
#include "support/EventLoop.h"
#include "support/PaletteScope.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// The assertion leaves only this helper, and the calling test goes on. A missing row is thus
// reported as a failure and not dereferenced.
void click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    button->click();
}
// The widget types here have no meta-object of their own, so Qt's findChildren cannot tell them apart.
template <typename T> QList<T*> widgetsOf(const QWidget& root)
{
    // The cast goes by the C++ type, so classes derived from T are found too. The search covers
    // all descendants but not root itself.
    QList<T*> found;
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (auto* typed = dynamic_cast<T*>(widget))
            found.append(typed);
    return found;
}
} // namespace

class SettingsWindowTest : public SettingsWindowFixture {
protected:
    void TearDown() override
    {
        // A test may end with its window open, or without a controller if it never called make().
        // The window goes first, while the base fixture's objects that it uses are still there;
        // the controller follows when the test object is destroyed.
        if (controller && controller->window())
            delete controller->window();
        SettingsWindowFixture::TearDown();
    }
    SettingsWindowController& make()
    {
        // Nothing is on screen until show() is called. A second call destroys the earlier
        // controller, so a reference returned before it is then dead.
        controller = std::make_unique<SettingsWindowController>(services());
        return *controller;
    }
    // Closes the window as its close button would, and lets the deferred deletion run.
    void closeWindow()
    {
        // QPointer turns null when the window is destroyed, so the wait below sees the deletion
        // itself; a plain pointer would keep its old value.
        QPointer<QWidget> window = controller->window();
        ASSERT_TRUE(window);
        window->close();
        // A failed assertion here returns only to the caller. A test that needs the window gone
        // wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(EventLoop::waitUntil([&] { return window.isNull(); }, 2000));
    }
    // Null when the current pane is of another type, so a check against null also tells which pane
    // is shown. The pointer must not be kept past a change of tab, which can delete the pane.
    template <typename Pane> Pane* shownPane() { return dynamic_cast<Pane*>(controller->view()->pane()); }

    std::unique_ptr<SettingsWindowController> controller;
};

TEST(SettingsTabTest, CasesInSidebarOrderWithTheirSymbolsAndColours)
{
    const QStringList raw{QStringLiteral("general"),     QStringLiteral("history"), QStringLiteral("privacy"),
                          QStringLiteral("permissions"), QStringLiteral("account"), QStringLiteral("about")};
    // Fatal, because the loop below indexes up to 5 and would read past the end of a shorter list.
    ASSERT_EQ(SettingsTabs::allCases().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const SettingsTab tab = SettingsTabs::allCases()[i];
        EXPECT_EQ(SettingsTabs::rawValue(tab), raw[i]);
        EXPECT_EQ(SettingsTabs::fromRawValue(raw[i]), tab);
        EXPECT_TRUE(Symbols::exists(SettingsTabs::systemName(tab))) << raw[i].toStdString();
        EXPECT_EQ(SettingsTabs::iconColors(tab).size(), 2);
    }
    // These two tabs share one pair of colours, so changing the pair of only one of them fails
    // here.
    EXPECT_EQ(SettingsTabs::iconColors(SettingsTab::history), SettingsTabs::iconColors(SettingsTab::permissions));
    EXPECT_EQ(SettingsTabs::iconColors(SettingsTab::privacy),
              (QList<QColor>{QColor(255, 105, 97), QColor(255, 59, 48)}));
}

TEST_F(SettingsWindowTest, OpensOnGeneralThenKeepsThePaneAcrossCloseAndReopen)
{
    make().show();
    QWidget* window = controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(760, 520));
    EXPECT_EQ(window->minimumSize(), QSize(720, 480));
    EXPECT_NE(shownPane<GeneralTab>(), nullptr);

    // Choosing the tab by its row covers the whole path from the click through the router to the
    // new pane.
    click(controller->view()->sidebar()->row(SettingsTab::privacy));
    EXPECT_EQ(router.selectedTab(), SettingsTab::privacy);
    EXPECT_NE(shownPane<PrivacyTab>(), nullptr);
    ASSERT_NO_FATAL_FAILURE(closeWindow());
    // The controller has to forget the closed window, or the next show() would work on a deleted
    // one.
    EXPECT_EQ(controller->window(), nullptr);

    controller->show(); // the tray's "Settings…"
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_NE(shownPane<PrivacyTab>(), nullptr);
    // The new sidebar has to take its selection from the remembered tab and not start on the
    // general row.
    EXPECT_TRUE(controller->view()->sidebar()->row(SettingsTab::privacy)->isSelected());
    EXPECT_FALSE(controller->view()->sidebar()->row(SettingsTab::general)->isSelected());
}

TEST_F(SettingsWindowTest, ShowingAPaneReusesTheOpenWindow)
{
    make().show(SettingsTab::history);
    QPointer<QWidget> window = controller->window();
    EXPECT_NE(shownPane<HistoryTab>(), nullptr);
    controller->show(SettingsTab::account); // the sign-in callback
    // Had the window been replaced, the QPointer would be null or still name the old one, and the
    // comparison would fail either way.
    EXPECT_EQ(controller->window(), window.data());
    EXPECT_NE(shownPane<AccountTab>(), nullptr);
    EXPECT_EQ(controller->view()->titleLabel()->text(), QStringLiteral("Account"));
    EXPECT_EQ(controller->view()->subtitleLabel()->text(), QStringLiteral("Cloud sign-in and sync"));
}

TEST_F(SettingsWindowTest, TheWindowCannotBeMadeSmallerThanItsMinimum)
{
    make().show();
    QWidget* window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Both sides are asked for below the minimum of 720 by 480. The checks use "at least" because
    // a window manager may give more than that.
    window->resize(300, 200);
    EXPECT_GE(window->width(), 720);
    EXPECT_GE(window->height(), 480);
}

TEST_F(SettingsWindowTest, ContentGetsTheOverlayIndicatorAndTheSidebarNone)
{
    make().show();
    QScrollArea* content = controller->view()->contentArea();
    // Polled, because the indicator need not be there yet when show() returns.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return widgetsOf<SlimScrollBar>(*content).size() == 1; }, 2000));
    QScrollArea* sidebar = controller->view()->sidebar()->scrollArea();
    EXPECT_TRUE(widgetsOf<SlimScrollBar>(*sidebar).isEmpty());
    EXPECT_EQ(BlendScroller::forceOverlayScrollers(controller->window(), indicatorScheduler), 0); // never twice

    // It hides when the content rests: shown while it scrolls, gone shortly after, on the window's scheduler.
    controller->show(SettingsTab::history); // taller than the window
    SlimScrollBar* indicator = widgetsOf<SlimScrollBar>(*content).first();
    ASSERT_TRUE(EventLoop::waitUntil([&] { return indicator->isVisible(); }, 2000)) << "nothing to scroll";
    // The scheduler counts in seconds and the constant in milliseconds. Dividing by 1000.0 keeps
    // the fraction, where a whole-number division would turn a delay of 800 into 0. No real time
    // passes here.
    indicatorScheduler.advance(SlimScrollBar::hideDelayMs / 1000.0);
    EXPECT_FALSE(indicator->isRevealed());
    // A scroll bar clamps its value to its range. With content that fits the window the value
    // would stay 0 and nothing would scroll, hence the tall history pane.
    content->verticalScrollBar()->setValue(40);
    EXPECT_TRUE(indicator->isRevealed());
    indicatorScheduler.advance(SlimScrollBar::hideDelayMs / 1000.0);
    EXPECT_FALSE(indicator->isRevealed());
}

TEST_F(SettingsWindowTest, SidebarDividerStandsBetweenPrivacyAndPermissionsOnly)
{
    // Built on its own, without a controller or window, so TearDown() finds no controller to clean
    // up after.
    SettingsSidebar sidebar(router, l10n, &tester, clock);
    QLayout* rows = nullptr;
    // Captures rows by reference, so it may be defined before the layout is found but must not be
    // called until then. A widget outside the layout gives -1.
    const auto index = [&](QWidget* w) {
        for (int i = 0; i < rows->count(); ++i)
            if (rows->itemAt(i)->widget() == w)
                return i;
        return -1;
    };
    // The rows' own layout, found through the privacy row.
    for (QLayout* layout : sidebar.findChildren<QLayout*>())
        for (int i = 0; i < layout->count(); ++i)
            if (layout->itemAt(i)->widget() == sidebar.row(SettingsTab::privacy))
                rows = layout;
    ASSERT_NE(rows, nullptr);
    // With the privacy row at n, the divider must be at n + 1 and the permissions row at n + 2,
    // which leaves no room for anything between them. Since n is at least 0, a missing divider, at
    // -1, cannot pass.
    EXPECT_EQ(index(sidebar.divider()), index(sidebar.row(SettingsTab::privacy)) + 1);
    EXPECT_EQ(index(sidebar.row(SettingsTab::permissions)), index(sidebar.divider()) + 1);
    EXPECT_EQ(widgetsOf<TesterModeIcon>(sidebar).size(), 1);
    // An empty version falls back to a fixed text; any other is shown as given.
    EXPECT_EQ(SettingsSidebar::appVersion(QString()), QStringLiteral("0.1.0"));
    EXPECT_EQ(SettingsSidebar::appVersion(QStringLiteral("1.4")), QStringLiteral("1.4"));
}

TEST_F(SettingsWindowTest, TheFooterIconSwitchesTesterModeOnItsEighthTap)
{
    make().show();
    const QList<TesterModeIcon*> icons = widgetsOf<TesterModeIcon>(*controller->view()->sidebar());
    ASSERT_EQ(icons.size(), 1);
    TesterModeIcon* icon = icons.first();
    // The count comes from the icon's own constant, so the loop follows if the number of taps
    // changes.
    for (int i = 0; i < TesterModeIcon::tapsToToggle; ++i)
        QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_TRUE(tester.on);
}

TEST_F(SettingsWindowTest, LanguageSwitchRelabelsSidebarHeadingAndPaneAtOnce)
{
    make().show(SettingsTab::general);
    // This pointer is used again after the switch, so the test relies on the pane being relabelled
    // in place and not rebuilt.
    auto* general = shownPane<GeneralTab>();
    ASSERT_NE(general, nullptr);
    const int de = 1 + 5; // after "System": en, ja, ko, zh-Hans, zh-Hant, de
    // If the order of languages changes, the test stops here and does not go on to pick some other
    // language.
    ASSERT_EQ(general->languagePicker()->options()[de].first, QStringLiteral("de"));
    general->languagePicker()->picked(de);

    SettingsView* view = controller->view();
    // The German literals prove that the language really changed. The comparisons with l10n alone
    // would also hold if labels and table had both stayed in English.
    EXPECT_EQ(view->sidebar()->heading()->text(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(view->sidebar()->row(SettingsTab::general)->titleLabel()->text(),
              l10n.string(QStringLiteral("tab.general")));
    EXPECT_EQ(view->sidebar()->row(SettingsTab::privacy)->titleLabel()->text(), QStringLiteral("Datenschutz"));
    EXPECT_EQ(view->titleLabel()->text(), l10n.string(QStringLiteral("tab.general")));
    EXPECT_EQ(view->subtitleLabel()->text(), l10n.string(QStringLiteral("sub.general")));
    EXPECT_NE(view->titleLabel()->text(), QStringLiteral("General"));
    EXPECT_EQ(general->launchRow()->titleLabel()->text(), l10n.string(QStringLiteral("gen.launchLogin")));
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Einstellungen"));
    // Every pane made afterwards speaks the new language too.
    click(view->sidebar()->row(SettingsTab::about));
    EXPECT_EQ(view->titleLabel()->text(), l10n.string(QStringLiteral("tab.about")));
}

// "Add App…" runs the picker in an event loop of its own. A sign-in callback, handed over by a second process as
// the browser starts one, shows the account pane meanwhile, which takes the privacy pane away inside that loop:
// once the picker returns, nothing of the pane is touched (the sanitizer pass runs this), and the applications
// chosen are still added.
TEST_F(SettingsWindowTest, APaneThatGoesWhileItsPickerRunsIsNotTouchedWhenItReturns)
{
    SettingsServices s = services();
    s.pickApps = {}; // the real picker
    controller = std::make_unique<SettingsWindowController>(s);
    controller->show(SettingsTab::privacy);
    // Watches the pane without owning it; it becoming null is the sign that the callback took the
    // pane away.
    QPointer<PrivacyTab> pane = shownPane<PrivacyTab>();
    ASSERT_TRUE(pane);

    QTemporaryDir runtime;
    // The second process looks for this socket under its own XDG_RUNTIME_DIR, which is set to the
    // same temporary directory below. An instance already running for the user is therefore not
    // reached.
    UrlCallback instance(Scheduler::main(),
                         runtime.filePath(AppInfo::bundleIdentifier() + QStringLiteral("/instance.sock")));
    ASSERT_EQ(instance.listen(), UrlCallback::Listen::listening);
    // The composition root's answer to an accepted callback.
    QObject::connect(&instance, &UrlCallback::urlReceived, controller.get(), [this](const QString& url) {
        if (url.contains(QStringLiteral("state=pending")))
            controller->show(SettingsTab::account);
    });

    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    bool pickerSeen = false;
    // Registered before the click, because mouseClick() does not return until the picker has
    // closed. The function runs inside the picker's own event loop.
    whenThePickerRuns([&](AppPickerDialog* picker) {
        pickerSeen = true;
        QProcess browser;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        browser.setProcessEnvironment(env);
        browser.start(QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle"),
                      {QStringLiteral("tovanelle://auth?code=c&state=pending")});
        // This wait also turns the event loop that receives the address. Without it the account
        // pane would not be shown and the privacy pane would stay.
        EXPECT_TRUE(EventLoop::waitUntil([&] { return pane.isNull(); }, 20000)) << "the privacy pane stayed";
        // The process must have ended before its exit code means anything, and destroying a
        // running QProcess would kill it.
        EXPECT_TRUE(EventLoop::waitUntil([&] { return browser.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(browser.exitCode(), 0);
        picker->list()->item(1)->setSelected(true); // Vault
        picker->addButton()->click();
    });
    // Pressed and released as by the pointer: Qt's own delivery of the release goes on after the loop too.
    QTest::mouseClick(pane->addButton()->button(), Qt::LeftButton);
    // Without this check, a picker that never opened would skip all the expectations inside the
    // function unnoticed.
    EXPECT_TRUE(pickerSeen);
    EXPECT_TRUE(pane.isNull());
    EXPECT_NE(shownPane<AccountTab>(), nullptr);
    EXPECT_EQ(settings().excludedBundleIDs(), QStringList{QStringLiteral("org.example.Vault")});
}

// Pictures of every pane in both appearances, for a person to look at after a change to the look.
class SettingsPaneScreenshots : public SettingsWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SettingsPaneScreenshots, EveryPane)
{
    const bool dark = GetParam();
    PaletteScope scope(dark);
    settings().setExcludedBundleIDs({QStringLiteral("org.example.Vault"), QStringLiteral("org.example.Gone")});
    settings().setBuiltInExclusionsEnabled(false);
    account.set({true, QStringLiteral("ann@example.com")});
    // Names under .invalid do not resolve, and automatic checks are switched off next, so the
    // pictures do not depend on a feed.
    UpdaterController updater(QUrl(QStringLiteral("https://updates.invalid/feed.xml")), QStringLiteral("1.0.0"),
                              defaults, l10n, opener, clock, {[](const UpdateRelease&) { return false; }, {}, {}});
    updater.setAutomaticallyChecksForUpdates(false);
    make().setUpdater(&updater);
    const QString dir = QStringLiteral(TOVANELLE_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    for (SettingsTab tab : SettingsTabs::allCases()) {
        controller->show(tab);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        EventLoop::spin(50); // the new pane's layout settles over a few turns
        const QImage image = controller->window()->grab().toImage();
        const QString path = dir + QStringLiteral("/settings-") + SettingsTabs::rawValue(tab) +
                             (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        // The pane's own cards are drawn: the content column is not one flat colour. Every row is looked
        // at, so that the cards' one-pixel edges and dividers count and not only text the column may cross.
        QSet<QRgb> colours;
        // Column 500 lies inside the window, which is at least 720 wide. A flat column gives one
        // colour, and a background with a plain card gives two; it takes a third, such as an edge
        // or divider, to pass.
        for (int y = 80; y < image.height(); ++y)
            colours.insert(image.pixel(500, y));
        EXPECT_GT(colours.size(), 2) << path.toStdString();
    }
    // The loop ends on the about pane. updater is a local and dies with this body, while the
    // window lives until TearDown(), so the pane left open must not be one that uses updater.
    controller->show(SettingsTab::privacy);
}

// The parameter's name ends the test's name, so one appearance can be run alone by filtering on
// "dark" or "light".
INSTANTIATE_TEST_SUITE_P(Appearances, SettingsPaneScreenshots, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "dark" : "light"; });
