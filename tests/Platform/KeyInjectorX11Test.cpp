#include "Platform/X11/X11KeyInjector.h"
#include "Platform/X11/X11Workspace.h"

#include "support/ManualClock.h"
#include "support/TestTextField.h"
#include "support/X11TestTools.h"
#include "support/Xclip.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Code 55 is Command and 9 is v. The releases mirror the presses, so v goes down and up while
// Command is held.
const QList<KeyEvent> commandV{{55, true}, {9, true}, {9, false}, {55, false}};

bool focused(TestTextField& field)
{
    ManualClock clock;
    QTemporaryDir data;
    AppCatalog catalog(clock, {data.path()});
    X11Workspace workspace(catalog);
    return field.waitForWindow() && QTest::qWaitFor([&] { return workspace.activeWindow() == field.window(); }, 5000);
}

struct HeldCase {
    const char* held; // xdotool's name of a modifier the user still holds; empty: none
};

class X11KeyInjectorPaste : public ::testing::TestWithParam<HeldCase> {};

TEST_P(X11KeyInjectorPaste, CommandVPastesIntoTheFocusedFieldOfAnotherApplication)
{
    Xclip owner(QStringLiteral("UTF8_STRING"), "pasted by a synthetic key");
    ASSERT_TRUE(owner.started());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return Xclip::paste(QStringLiteral("UTF8_STRING")) == "pasted by a synthetic key"; }, 5000));
    TestTextField field;
    ASSERT_TRUE(focused(field));
    const QString held = QLatin1String(GetParam().held);
    if (!held.isEmpty()) {
        ASSERT_TRUE(X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), held}));
    }

    X11KeyInjector injector;
    EXPECT_TRUE(X11TestTools::postKeys(injector, commandV));
    EXPECT_TRUE(field.waitForText(QStringLiteral("pasted by a synthetic key")));
    // The field saw Ctrl+V and nothing else: a held modifier was released for it.
    const auto keys = field.keys();
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_EQ(keys.last(), std::make_pair(int(Qt::Key_V), int(Qt::ControlModifier)));

    if (!held.isEmpty())
        X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), held});
}

INSTANTIATE_TEST_SUITE_P(Held, X11KeyInjectorPaste,
                         ::testing::Values(HeldCase{""}, HeldCase{"shift"}, HeldCase{"alt"}, HeldCase{"super"}),
                         [](const auto& test) { return std::string(*test.param.held ? test.param.held : "none"); });

TEST(X11KeyInjector, AKeyWithoutCounterpartPostsNothing)
{
    TestTextField field;
    ASSERT_TRUE(focused(field));
    // Return (36) has no counterpart: the "v" before it must not be typed either.
    X11KeyInjector injector;
    EXPECT_FALSE(injector.prepare({{9, true}, {9, false}, {36, true}, {36, false}}));
    EXPECT_FALSE(injector.post({36, true}));
    QTest::qWait(300);
    EXPECT_TRUE(field.keys().isEmpty());
    EXPECT_TRUE(field.text().isEmpty());
}
} // namespace
