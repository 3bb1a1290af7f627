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
    for (int y = 0; y <= menu.height(); ++y) {
        const auto [colour, count] = y < menu.height() ? majority(menu, y) : std::pair<QRgb, int>{background, 0};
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
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.setProcessEnvironment(env);
    app.start(kBinary, {});
    std::optional<QRect> icon;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(icon = AppWindows::dockedIcon(env)); }, 10000))
        << "the desktop's tray did not dock the icon";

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
    ASSERT_TRUE(
        X11TestTools::run(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(question->id)}));
    EventLoop::spin(200);
    for (const QString& key : answer.keys)
        ASSERT_TRUE(X11TestTools::key(key));
    EXPECT_TRUE(EventLoop::waitUntil(
        [&] { return !windowWhere(env, [&](const Window& w) { return w.id == question->id; }); }, 5000));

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
    AppWindows::stop(app);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TrayClearHistory,
    ::testing::Values(Answer{"KeepPins", {QStringLiteral("Return")}, {QStringLiteral("pinned")}},
                      Answer{"Everything", {QStringLiteral("Tab"), QStringLiteral("space")}, {}},
                      Answer{"Cancel",
                             {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")},
                             {QStringLiteral("newest"), QStringLiteral("pinned"), QStringLiteral("oldest")}}),
    [](const auto& p) { return std::string(p.param.name); });
