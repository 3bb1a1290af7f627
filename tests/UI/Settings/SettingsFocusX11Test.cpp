// The keyboard focus in the settings window on the real desktop: Tab pressed on the X server walks every control,
// and each stop is seen on the screen.
#include "SettingsWindowFixture.h"
#include "UI/Controls/KVPillButton.h"
#include "UI/Controls/PillButton.h"
#include "UI/Settings/AccountTab.h"
#include "UI/Settings/AppPickerDialog.h"
#include "UI/Settings/PrivacyTab.h"
#include "UI/Settings/SettingsSidebar.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsWindowController.h"
#include "UI/Settings/SidebarRow.h"
#include "support/EventLoop.h"
#include "support/X11TestTools.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString nameOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return QString::fromLatin1(typeid(*widget).name()) +
           (button && !button->text().isEmpty() ? QStringLiteral(" \"") + button->text() + u'"' : QString());
}

// The window as the X server shows it, once two looks in a row agree (what was asked is drawn).
QImage settledShot(QWidget* window)
{
    QImage shot;
    EventLoop::waitUntil(
        [&] {
            const QImage next = window->screen()->grabWindow(window->winId()).toImage();
            const bool same = !shot.isNull() && next == shot;
            shot = next;
            return same;
        },
        5000);
    return shot;
}

// Every control that Tab should reach in the window: shown, enabled, taking the focus by Tab.
QSet<QWidget*> tabStops(QWidget* window)
{
    QSet<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
            !widget->focusProxy())
            stops.insert(widget);
    return stops;
}

// Presses Tab on the X server from the focus in `window` until the focus comes back. Each stop must change how
// its own area looks on screen, and the stops are all the window's controls.
void walkTabStops(QWidget* window)
{
    QWidget* start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    QSet<QWidget*> visited{start};
    QImage before = settledShot(window);
    for (int presses = 0; presses < 60; ++presses) {
        QWidget* previous = QApplication::focusWidget();
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("Tab")));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return QApplication::focusWidget() != previous; }, 5000))
            << "Tab did not move on from " << nameOf(previous).toStdString();
        QWidget* focused = QApplication::focusWidget();
        const QImage after = settledShot(window);
        EXPECT_EQ(dynamic_cast<QScrollArea*>(focused), nullptr) << "a scroll area takes the focus";
        const QRect area(focused->mapTo(window, QPoint(0, 0)), focused->size());
        // The style draws the dialog's default button as it draws a focused one: it already looked so.
        const auto* button = qobject_cast<QPushButton*>(focused);
        if (button && button->isDefault())
            EXPECT_NE(after, before) << nameOf(focused).toStdString() << ": the focus did not leave the last stop";
        else
            EXPECT_NE(after.copy(area), before.copy(area)) << nameOf(focused).toStdString() << " shows no focus";
        before = after;
        if (focused == start)
            break;
        visited.insert(focused);
    }
    EXPECT_EQ(QApplication::focusWidget(), start) << "Tab never came back";
    const QSet<QWidget*> expected = tabStops(window);
    for (QWidget* widget : expected)
        EXPECT_TRUE(visited.contains(widget)) << nameOf(widget).toStdString() << " is never reached";
    for (QWidget* widget : visited)
        EXPECT_TRUE(expected.contains(widget)) << nameOf(widget).toStdString() << " is an invisible stop";
}

class SettingsFocusX11 : public SettingsWindowFixture {
protected:
    void TearDown() override
    {
        if (controller && controller->window())
            delete controller->window();
        SettingsWindowFixture::TearDown();
    }
    QWidget* openWindow(SettingsServices s)
    {
        controller = std::make_unique<SettingsWindowController>(s);
        controller->show(SettingsTab::general);
        QWidget* window = controller->window();
        // Tall enough for every pane without scrolling, so a stop's area is compared where it stands.
        window->resize(760, 900);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::inputFocus() == window->winId(); }, 5000));
        X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"),
                                                      QStringLiteral("0")}); // nothing under the pointer
        return window;
    }

    std::unique_ptr<SettingsWindowController> controller;
};

} // namespace

TEST_F(SettingsFocusX11, EveryTabStopOfEveryPaneShowsTheFocus)
{
    settings().setExcludedBundleIDs({QStringLiteral("org.example.Vault")}); // a row with its remove button
    QWidget* window = openWindow(services());
    SettingsView* view = controller->view();
    for (SettingsTab tab : SettingsTabs::allCases()) {
        SCOPED_TRACE(SettingsTabs::rawValue(tab).toStdString());
        router.setSelectedTab(tab);
        ASSERT_TRUE(EventLoop::waitUntil([&] { return view->pane() && view->pane()->isVisible(); }, 5000));
        ASSERT_EQ(view->contentArea()->verticalScrollBar()->maximum(), 0) << "the pane does not fit";
        view->sidebar()->row(tab)->setFocus(Qt::OtherFocusReason);
        ASSERT_NO_FATAL_FAILURE(walkTabStops(window));
    }

    // Space on a sidebar row that shows the focus selects its pane.
    view->sidebar()->row(SettingsTab::about)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("shift+Tab")));
    ASSERT_TRUE(EventLoop::waitUntil(
        [&] { return QApplication::focusWidget() == view->sidebar()->row(SettingsTab::account); }, 5000));
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("space")));
    EXPECT_TRUE(EventLoop::waitUntil([&] { return router.selectedTab() == SettingsTab::account; }, 5000));
}

// The application picker: its list shows the current row with the focus ring, "Add" comes once a row is chosen.
TEST_F(SettingsFocusX11, EveryTabStopOfTheAppPickerShowsTheFocus)
{
    SettingsServices s = services();
    s.pickApps = {};
    openWindow(s);
    router.setSelectedTab(SettingsTab::privacy);
    auto* pane = dynamic_cast<PrivacyTab*>(controller->view()->pane());
    ASSERT_NE(pane, nullptr);
    bool walked = false;
    whenThePickerRuns([&](AppPickerDialog* picker) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(picker));
        EXPECT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::inputFocus() == picker->winId(); }, 5000));
        EXPECT_TRUE(EventLoop::waitUntil([&] { return QApplication::focusWidget() == picker->list(); }, 5000))
            << "the picker opens with " << nameOf(QApplication::focusWidget()).toStdString() << " focused";
        walkTabStops(picker); // the list and Cancel: nothing chosen, no "Add"
        X11TestTools::key(QStringLiteral("space"));
        EXPECT_TRUE(EventLoop::waitUntil([&] { return picker->addButton()->isEnabled(); }, 5000));
        walkTabStops(picker); // now with "Add"
        walked = true;
        X11TestTools::key(QStringLiteral("Return")); // "Add", the default button
        EXPECT_TRUE(EventLoop::waitUntil([&] { return !picker->isVisible(); }, 5000));
        if (picker->isVisible())
            picker->reject();
    });
    QTest::mouseClick(pane->addButton()->button(), Qt::LeftButton);
    EXPECT_TRUE(walked);
    EXPECT_EQ(settings().excludedBundleIDs(), QStringList{QStringLiteral("org.example.Editor")});
}

// The accepted sign-in callback shows the account pane while the picker is open. The picker blocks the window,
// so it stays in front with the keyboard: keys typed at once reach it, and it adds what they chose.
TEST_F(SettingsFocusX11, ShowingTheWindowWhileItsAppPickerIsOpenLeavesTheKeyboardWithThePicker)
{
    SettingsServices s = services();
    s.pickApps = {};
    QWidget* window = openWindow(s);
    router.setSelectedTab(SettingsTab::privacy);
    auto* pane = dynamic_cast<PrivacyTab*>(controller->view()->pane());
    ASSERT_NE(pane, nullptr);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* picker = dynamic_cast<AppPickerDialog*>(QApplication::activeModalWidget());
        if (!picker) {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(picker));
        EXPECT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::inputFocus() == picker->winId(); }, 5000));
        controller->show(SettingsTab::account);
        shown = true;
        // Where the X server sends keys now, before this loop has read anything the window manager did.
        EXPECT_EQ(X11TestTools::inputFocus(), picker->winId()) << "the blocked window took the keyboard";
        X11TestTools::key(QStringLiteral("space"));
        X11TestTools::key(QStringLiteral("Return"));
        EXPECT_TRUE(EventLoop::waitUntil([&] { return !picker->isVisible(); }, 5000))
            << "the keys did not reach the picker";
        if (picker->isVisible())
            picker->reject();
    });
    QTest::mouseClick(pane->addButton()->button(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(settings().excludedBundleIDs(), QStringList{QStringLiteral("org.example.Editor")});
    EXPECT_TRUE(EventLoop::waitUntil(
        [&] { return dynamic_cast<AccountTab*>(controller->view()->pane()) && window->isActiveWindow(); }, 5000))
        << "the window did not come back on the account pane with the keyboard";
    EXPECT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::inputFocus() == window->winId(); }, 5000));
}
