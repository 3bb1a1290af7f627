#include "Core/ClipItem.h"
#include "support/AppWindows.h"
#include "support/EventLoop.h"
#include "support/HistoryTexts.h"
#include "support/RecordJson.h"
#include "support/TempHome.h"
#include "support/X11TestTools.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");

struct Answer {
    const char* name;
    QStringList keys; // what answers the question, as xdotool names the keys
    QStringList remaining;
};
void PrintTo(const Answer& a, std::ostream* os)
{
    *os << a.name;
}

QJsonObject textEntry(const QString& text, bool pinned)
{
    ClipItem item;
    item.id = QUuid::createUuid();
    item.kind = ClipKind::text;
    item.createdAt = ClipItem::wholeSeconds(QDateTime::currentDateTimeUtc());
    item.pinned = pinned;
    item.text = text.toUtf8();
    item.byteSize = text.toUtf8().size();
    item.contentHash = ClipItem::hash(ClipKind::text, text, std::nullopt, std::nullopt);
    return RecordJson::toJson(item);
}

using Window = AppWindows::ShownWindow;

// Takes a fresh list of windows at each call, which is what makes it usable inside waitUntil. The
// first match wins; no match gives nullopt.
std::optional<Window> windowWhere(const QProcessEnvironment& env, const std::function<bool(const Window&)>& test)
{
    for (const Window& w : AppWindows::shown(env))
        if (test(w))
            return w;
    return std::nullopt;
}

// The colour that most pixels of the line have, and how many do.
std::pair<QRgb, int> majority(const QImage& image, int y)
{
    QHash<QRgb, int> seen;
    for (int x = 0; x < image.width(); ++x)
        ++seen[image.pixel(x, y)];
    // With a count of 0 to beat, an image without columns yields {0, 0}. On a tie, the colour that
    // the hash happens to visit first stays.
    std::pair<QRgb, int> best{0, 0};
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > best.second)
            best = {it.key(), it.value()};
    return best;
}

// The vertical middle of the menu's highlighted row: the tallest band of lines that one colour other than
// the menu's background fills nearly from edge to edge.
std::optional<int> highlightedRow(const QImage& menu)
{
    // Each line votes with its majority colour. The colour with the most lines is taken as the
    // background, which holds as long as the highlight covers fewer lines than the plain rows.
    QHash<QRgb, int> lines;
    for (int y = 0; y < menu.height(); ++y)
        ++lines[majority(menu, y).first];
    QRgb background = 0;
    int most = 0;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        if (it.value() > most) {
            background = it.key();
            most = it.value();
        }
    int bestStart = -1, bestLength = 0, start = -1;
    // Goes one step past the last line on purpose: that step counts as background and so closes a
    // band that reaches the bottom edge.
    for (int y = 0; y <= menu.height(); ++y) {
        const auto [colour, count] = y < menu.height() ? majority(menu, y) : std::pair<QRgb, int>{background, 0};
        // The label's own pixels interrupt the fill, so three fifths of the width is enough. For a
        // menu 200 pixels wide, the colour needs at least 121.
        const bool band = colour != background && count > menu.width() * 3 / 5;
        if (band && start < 0)
            start = y;
        if (!band && start >= 0) {
            if (y - start > bestLength) {
                bestStart = start;
                bestLength = y - start;
            }
            start = -1;
        }
    }
    return bestLength >= 8 ? std::optional(bestStart + bestLength / 2) : std::nullopt;
}

class TrayClearHistory : public ::testing::TestWithParam<Answer> {};
} // namespace

// The tray menu's "Clear History…" asks its question once the menu has closed: answered with any of its
// buttons, the application goes on and the history is as the answer says.
TEST_P(TrayClearHistory, TheRealMenuAndQuestionClearAsAnsweredAndTheApplicationGoesOn)
{
    const Answer& answer = GetParam();
    TempHome home;
    const QString historyFile = home.dataHome() + QStringLiteral("/Tovanelle/history.json");
    QDir().mkpath(home.dataHome() + QStringLiteral("/Tovanelle"));
    {
        // The enclosing block closes the file, and so flushes it, before the application is
        // started.
        QFile f(historyFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonArray{textEntry(QStringLiteral("newest"), false),
                                         textEntry(QStringLiteral("pinned"), true),
                                         textEntry(QStringLiteral("oldest"), false)})
                    .toJson());
    }

    // A user who has been through the onboarding: its window would stand beside the question.
    ASSERT_TRUE(home.completeOnboarding());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("VARNOTH_ONBOARDING"));
    // Declared after the temporary home, so it is destroyed first. If an assertion leaves the test
    // early, QProcess's destructor kills the application.
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.setProcessEnvironment(env);
    app.start(kBinary, {});
    std::optional<QRect> icon;
    // The lambda assigns and tests in one step, so the rectangle that ended the wait is the one
    // used for the clicks below.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(icon = AppWindows::dockedIcon(env)); }, 10000))
        << "the desktop's tray did not dock the icon";

    // The height limit keeps small top-level windows from being taken for the menu.
    const auto isMenu = [](const Window& w) { return !w.nested && w.frame.height() > 100; };
    ASSERT_TRUE(AppWindows::click(env, icon->center(), QStringLiteral("3")));
    std::optional<Window> menu;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(menu = windowWhere(env, isMenu)); }, 5000));
    EventLoop::spin(300);

    // "Open Tovanelle", the three entries, the pause item, then "Clear History…": highlighted from the
    // keyboard and chosen with the mouse, whose release the menu is still handling when the question opens.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("Down")));
    EventLoop::spin(300);
    // Window 0 means the whole screen, so the menu's frame selects the area. A row found in the
    // image is therefore an offset from the frame's top: row 162 in a menu at y 700 is clicked at
    // 862.
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, menu->frame.x(), menu->frame.y(), menu->frame.width(), menu->frame.height())
                            .toImage();
    const std::optional<int> row = highlightedRow(shot);
    ASSERT_TRUE(row) << "no highlighted row in the menu";
    ASSERT_TRUE(AppWindows::click(env, QPoint(menu->frame.center().x(), menu->frame.y() + *row), QStringLiteral("1")));

    const auto isQuestion = [&](const Window& w) { return w.nested && w.frame.width() > 100 && w.id != menu->id; };
    std::optional<Window> question;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(question = windowWhere(env, isQuestion)); }, 5000));
    EXPECT_FALSE(windowWhere(env, isMenu));
    // Key presses go to the active window, so the question has to be active before the answer is
    // typed; --sync waits for that.
    ASSERT_TRUE(
        X11TestTools::run(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(question->id)}));
    EventLoop::spin(200);
    for (const QString& key : answer.keys)
        ASSERT_TRUE(X11TestTools::key(key));
    // Waits for this very window id to go, so another window that looks like a question cannot
    // confuse the check.
    EXPECT_TRUE(EventLoop::waitUntil(
        [&] { return !windowWhere(env, [&](const Window& w) { return w.id == question->id; }); }, 5000));

    // The file is polled because the save may come after the question has closed. For "Cancel" the
    // expected list is already there at the start, so this passes at once; the comparison after
    // the pause below is what would catch a late change.
    EXPECT_TRUE(EventLoop::waitUntil([&] { return textsIn(historyFile) == answer.remaining; }, 5000))
        << textsIn(historyFile).join(QLatin1Char(',')).toStdString();
    // Still running and still answering: the menu opens again.
    EventLoop::spin(1000);
    ASSERT_EQ(app.state(), QProcess::Running);
    ASSERT_TRUE(AppWindows::click(env, icon->center(), QStringLiteral("3")));
    EXPECT_TRUE(EventLoop::waitUntil([&] { return bool(windowWhere(env, isMenu)); }, 5000));
    EXPECT_TRUE(X11TestTools::key(QStringLiteral("Escape")));
    EXPECT_EQ(textsIn(historyFile), answer.remaining);
    EXPECT_EQ(app.state(), QProcess::Running);
    // The exit status tells an orderly end from a crash: a process killed by a signal would report
    // CrashExit.
    AppWindows::stop(app);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
}

// Return takes the question's default, while Tab moves to the next button and space presses it.
// The remaining texts are listed in file order, because the lists are compared element by element.
INSTANTIATE_TEST_SUITE_P(
    Answers, TrayClearHistory,
    ::testing::Values(Answer{"KeepPins", {QStringLiteral("Return")}, {QStringLiteral("pinned")}},
                      Answer{"Everything", {QStringLiteral("Tab"), QStringLiteral("space")}, {}},
                      Answer{"Cancel",
                             {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")},
                             {QStringLiteral("newest"), QStringLiteral("pinned"), QStringLiteral("oldest")}}),
    [](const auto& p) { return std::string(p.param.name); });

namespace {
// Picks the tray menu's item `fromBottom` rows above its end: once the menu is on screen and shows the
// keyboard's first step (its last row), the rest go in order.
bool pickFromBottom(const QProcessEnvironment& env, QPoint icon, int fromBottom)
{
    const auto isMenu = [](const Window& w) { return !w.nested && w.frame.height() > 100; };
    // A right click soon after the last one is the second click of a pair to Qt, which opens no menu; the
    // next one does.
    std::optional<Window> menu;
    for (int attempt = 0; attempt < 2 && !menu; ++attempt)
        if (!AppWindows::click(env, icon, QStringLiteral("3")) ||
            !EventLoop::waitUntil([&] { return bool(menu = windowWhere(env, isMenu)); }, 5000))
            menu.reset();
    if (!menu)
        return false;
    const auto highlighted = [&] {
        return highlightedRow(
                   QGuiApplication::primaryScreen()
                       ->grabWindow(0, menu->frame.x(), menu->frame.y(), menu->frame.width(), menu->frame.height())
                       .toImage())
            .has_value();
    };
    // A key sent before the menu took the keyboard goes elsewhere; it is sent again then.
    bool ready = false;
    for (int attempt = 0; attempt < 2 && !ready; ++attempt)
        ready = X11TestTools::key(QStringLiteral("Up")) && EventLoop::waitUntil(highlighted, 10000);
    for (int i = 1; i < fromBottom && ready; ++i)
        ready = X11TestTools::key(QStringLiteral("Up"));
    return ready && X11TestTools::key(QStringLiteral("Return"));
}

// The window whose title, as the window manager reads it, is `title` (the tray's icon, of the application's
// name, left out).
std::optional<Window> windowNamed(const QProcessEnvironment& env, const QString& title)
{
    const QString expected = QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"%1\"").arg(title);
    return windowWhere(env, [&](const Window& w) {
        return w.frame.width() > 64 &&
               X11TestTools::output(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w.id),
                                                              QStringLiteral("_NET_WM_NAME")}) == expected;
    });
}
} // namespace

// The guide and About windows that the user minimised come back out of the taskbar when their tray item is
// picked again, the same window, on top and with the keyboard.
TEST(TrayMenuWindows, TheGuideAndAboutBringTheirMinimisedWindowBack)
{
    TempHome home;
    ASSERT_TRUE(home.completeOnboarding());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("VARNOTH_ONBOARDING"));
    env.remove(QStringLiteral("VARNOTH_ONBOARDING_PAGE"));
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.setProcessEnvironment(env);
    app.start(kBinary, {});
    const auto stop = qScopeGuard([&] { AppWindows::stop(app); });
    std::optional<QRect> icon;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(icon = AppWindows::dockedIcon(env)); }, 10000))
        << "the desktop's tray did not dock the icon";

    // From the bottom of the menu: Quit, About, then the guide (whose window has no title of its own).
    const struct {
        const char* item;
        int fromBottom;
        QString title;
    } items[] = {{"Getting Started Guide", 3, QStringLiteral("Tovanelle")},
                 {"About", 2, QStringLiteral("About Tovanelle")}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.item);
        ASSERT_TRUE(pickFromBottom(env, icon->center(), item.fromBottom));
        std::optional<Window> window;
        ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(window = windowNamed(env, item.title)); }, 5000));

        ASSERT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::activeWindow() == window->id; }, 5000));
        ASSERT_TRUE(X11TestTools::run(QStringLiteral("xdotool"),
                                      {QStringLiteral("windowminimize"), QString::number(window->id)}));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return !windowNamed(env, item.title); }, 5000));

        ASSERT_TRUE(pickFromBottom(env, icon->center(), item.fromBottom));
        std::optional<Window> back;
        EXPECT_TRUE(EventLoop::waitUntil([&] { return bool(back = windowNamed(env, item.title)); }, 5000))
            << "the window stayed minimised";
        EXPECT_EQ(back ? back->id : 0, window->id) << "not the window that was open";
        EXPECT_TRUE(EventLoop::waitUntil([&] { return X11TestTools::activeWindow() == window->id; }, 5000));
    }
}
