// Which screen the palette and the toast open on, with the real application on a desktop of two screens:
// an X server of its own with two RandR monitors side by side, a window manager, and another
// application's window that has the keyboard.
#include "Core/ClipItem.h"
#include "support/AppWindows.h"
#include "support/EventLoop.h"
#include "support/ExtraDisplay.h"
#include "support/RecordJson.h"
#include "support/TempHome.h"
#include "support/TestTextField.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

static void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");
// The two monitors, in the display's pixels: a larger one on the left (the primary), a smaller on its right.
const QRect kLeft(0, 0, 1600, 1000);
const QRect kRight(1600, 0, 1280, 800);

QString output(const QProcessEnvironment& env, const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.exitCode() == 0 ? QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed() : QString();
}
bool run(const QProcessEnvironment& env, const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
QString monitor(const QString& name, const QRect& r, const QString& output)
{
    return QStringLiteral("%1 %2/%3x%4/%5+%6+%7 %8")
        .arg(name)
        .arg(r.width())
        .arg(r.width() / 4)
        .arg(r.height())
        .arg(r.height() / 4)
        .arg(r.x())
        .arg(r.y())
        .arg(output);
}

// The palette's frame as the palette places it on a screen without panels.
QRect paletteOn(const QRect& screen)
{
    return {screen.x() + (screen.width() - 680) / 2, int(std::lround(screen.y() + 0.38 * screen.height() - 220)), 680,
            440};
}

class PaletteScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(display.connection(), nullptr);
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
        env.remove(QStringLiteral("VARNOTH_ONBOARDING"));
        // The server's own monitor gives its output to the left one; the right one has none.
        for (const QStringList& args : {monitor(QStringLiteral("LEFT"), kLeft, QStringLiteral("screen")).split(u' '),
                                        monitor(QStringLiteral("RIGHT"), kRight, QStringLiteral("none")).split(u' ')})
            ASSERT_TRUE(run(env, QStringLiteral("xrandr"), QStringList{QStringLiteral("--setmonitor")} + args));
        ASSERT_EQ(
            output(env, QStringLiteral("xrandr"), {QStringLiteral("--listactivemonitors")}).count(QLatin1Char('\n')), 2)
            << "two monitors and the heading";

        QFile rc(jwmDir.filePath(QStringLiteral("jwmrc")));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write("<?xml version=\"1.0\"?>\n<JWM><FocusModel>click</FocusModel></JWM>\n");
        rc.close();
        jwm.setProcessEnvironment(env);
        jwm.start(QStringLiteral("jwm"), {QStringLiteral("-f"), rc.fileName()});
        ASSERT_TRUE(jwm.waitForStarted());
        ASSERT_TRUE(EventLoop::waitUntil(
            [&] {
                return output(env, QStringLiteral("xprop"),
                              {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QStringLiteral("window id"));
            },
            10000));
        // Only now, so that jwm manages its window from its first map: jwm ignores requests to activate a window
        // it does not manage, and a field started before it was once still unmanaged when the test activated it.
        field.emplace(QStringList{}, display.name());

        ASSERT_TRUE(home.completeOnboarding());
        QDir().mkpath(home.dataHome() + QStringLiteral("/Tovanelle"));
        QFile history(home.dataHome() + QStringLiteral("/Tovanelle/history.json"));
        ASSERT_TRUE(history.open(QIODevice::WriteOnly));
        ClipItem item;
        item.id = QUuid::createUuid();
        item.createdAt = ClipItem::wholeSeconds(QDateTime::currentDateTimeUtc());
        const QString text = QStringLiteral("something copied");
        item.text = text.toUtf8();
        item.byteSize = item.text->size();
        item.contentHash = ClipItem::hash(item.kind, text, std::nullopt, std::nullopt);
        history.write(QJsonDocument(QJsonArray{RecordJson::toJson(item)}).toJson());
        history.close();

        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.setProcessEnvironment(env);
        app.start(kBinary, {});
        const QString socket = home.path() + QStringLiteral("/runtime/app.tovanelle.Tovanelle/instance.sock");
        ASSERT_TRUE(EventLoop::waitUntil([&] { return QFile::exists(socket); }, 10000));
        EventLoop::spin(300);
        ASSERT_EQ(app.state(), QProcess::Running);
    }
    void TearDown() override
    {
        AppWindows::stop(app);
        AppWindows::stop(jwm);
    }

    quint32 activeWindow() const
    {
        return output(env, QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toUInt();
    }
    // Whether the window manager lists the window among the windows it manages.
    bool managed(quint32 window) const
    {
        const QString list =
            output(env, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
        for (const QRegularExpressionMatch& m : id.globalMatch(list))
            if (m.captured().toUInt(nullptr, 16) == window)
                return true;
        return false;
    }
    // Puts the field's window at a place and gives it the keyboard.
    void focusFieldAt(const QPoint& at)
    {
        ASSERT_TRUE(EventLoop::waitUntil([&] { return managed(field->window()); }, 10000));
        ASSERT_TRUE(run(env, QStringLiteral("xdotool"),
                        {QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(field->window()),
                         QString::number(at.x()), QString::number(at.y())}));
        ASSERT_TRUE(
            run(env, QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(field->window())}));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return activeWindow() == field->window(); }, 5000));
    }
    bool key(const QString& keys) const
    {
        return run(env, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    }
    // The application's shown top-level window that the test picks; none while there is none.
    std::optional<QRect> shown(const std::function<bool(const QRect&)>& which) const
    {
        for (const AppWindows::ShownWindow& w : AppWindows::shown(env))
            if (!w.nested && which(w.frame))
                return w.frame;
        return std::nullopt;
    }
    static bool isPalette(const QRect& frame) { return frame.size() == QSize(680, 440); }
    static bool isToast(const QRect& frame) { return frame.height() < 60 && frame.width() > 40; }

    // Opens the palette with the hot key and gives its frame.
    std::optional<QRect> openPalette()
    {
        std::optional<QRect> frame;
        if (key(QStringLiteral("ctrl+shift+v")))
            EventLoop::waitUntil([&] { return bool(frame = shown(isPalette)); }, 5000);
        return frame;
    }
    bool closePalette()
    {
        return key(QStringLiteral("Escape")) && EventLoop::waitUntil([&] { return !shown(isPalette); }, 5000);
    }

    ExtraDisplay display{{QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("2880x1000x24"),
                          QStringLiteral("+extension"), QStringLiteral("XTEST")}};
    TempHome home; // before the environment, which takes its folders
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir jwmDir;
    QProcess jwm;
    QProcess app;
    std::optional<TestTextField> field; // started once the window manager runs
};
} // namespace

TEST_F(PaletteScreen, ThePaletteAndTheToastOpenOnTheScreenOfTheWindowWithTheKeyboard)
{
    ASSERT_TRUE(field->waitForWindow());
    struct Case {
        const char* screen;
        QPoint fieldAt;
        QRect expected;
    };
    for (const Case& c :
         {Case{"right, not the primary", QPoint(1700, 100), kRight}, Case{"left, the primary", QPoint(100, 100), kLeft},
          // 400 wide, 50 of it on the left.
          Case{"across both, mostly right", QPoint(1550, 100), kRight}}) {
        SCOPED_TRACE(c.screen);
        focusFieldAt(c.fieldAt);
        // The pointer stays on the other screen, so only the focused window can tell.
        const QRect other = c.expected == kLeft ? kRight : kLeft;
        ASSERT_TRUE(run(
            env, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(other.center().x()), QString::number(other.center().y())}));

        const std::optional<QRect> palette = openPalette();
        ASSERT_TRUE(palette);
        EXPECT_EQ(*palette, paletteOn(c.expected));

        // Ctrl+Return only copies and says so: the toast, centred 120 px above the same screen's bottom.
        ASSERT_TRUE(key(QStringLiteral("ctrl+Return")));
        std::optional<QRect> toast;
        ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(toast = shown(isToast)); }, 5000));
        EXPECT_LE(std::abs(toast->center().x() - c.expected.center().x()), 1) << toast->x();
        EXPECT_EQ(toast->bottom() + 1, c.expected.bottom() + 1 - 120);
        EXPECT_TRUE(EventLoop::waitUntil([&] { return !shown(isToast); }, 5000));
    }
}

TEST_F(PaletteScreen, WithNoWindowInFrontThePointersScreenDecides)
{
    ASSERT_TRUE(field->waitForWindow());
    focusFieldAt(QPoint(100, 100));
    // The only window goes; nothing has the keyboard.
    ASSERT_TRUE(run(env, QStringLiteral("xdotool"), {QStringLiteral("windowkill"), QString::number(field->window())}));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return activeWindow() == 0; }, 5000));

    for (const QRect& screen : {kRight, kLeft}) {
        SCOPED_TRACE(screen.x());
        ASSERT_TRUE(run(
            env, QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(screen.center().x()), QString::number(screen.center().y())}));
        const std::optional<QRect> palette = openPalette();
        ASSERT_TRUE(palette);
        EXPECT_EQ(*palette, paletteOn(screen));
        ASSERT_TRUE(closePalette());
    }
}
