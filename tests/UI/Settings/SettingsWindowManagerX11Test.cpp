// The settings window under the desktop's window manager (jwm in the headless desktop).
#include "SettingsWindowFixture.h"
#include "UI/Settings/AccountTab.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsWindowController.h"
#include "support/X11TestTools.h"

#include "Platform/X11/X11Connection.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {
// Asks the X server, not Qt. A window counts as viewable only if it and all its ancestors are
// mapped, so an unmapped frame around it also gives false.
bool viewable(const QWidget& window)
{
    xcb_connection_t* c = X11Connection::qt();
    // The caller owns an xcb reply and releases it with free. A failed request gives null, which
    // is reported as not viewable.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window.winId())), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

class SettingsWindowManagerX11 : public SettingsWindowFixture {};
} // namespace

// The sign-in callback opens the account pane in a window the user had minimised: it comes back, as large as
// it was, with the keyboard.
TEST_F(SettingsWindowManagerX11, ShowingAMinimisedWindowBringsItBackWithTheKeyboardOnThePaneAskedFor)
{
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        SettingsWindowController controller(services());
        controller.show(SettingsTab::history);
        QPointer<QWidget> window = controller.window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        if (maximised) {
            window->showMaximized();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() && viewable(*window); }, 5000));
        }
        // Minimises from outside the program, so Qt learns of it only through window system
        // events.
        ASSERT_TRUE(X11TestTools::run(QStringLiteral("xdotool"),
                                      {QStringLiteral("windowminimize"), QString::number(window->winId())}));
        // Waits for both Qt and the server to agree. Otherwise show() could run before the window
        // was really minimised.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized() && !viewable(*window); }, 5000));

        controller.show(SettingsTab::account);
        EXPECT_EQ(controller.window(), window.data());
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewable(*window) && window->isActiveWindow(); }, 5000));
        EXPECT_FALSE(window->isMinimized());
        // In the second pass this fails if the window comes back at its normal size.
        EXPECT_EQ(window->isMaximized(), maximised);
        // The window was opened on the history pane, so a match here proves that the second show()
        // switched panes.
        EXPECT_NE(dynamic_cast<AccountTab*>(controller.view()->pane()), nullptr);
    }
}
