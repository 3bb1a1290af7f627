#include "UI/Tray/StatusItemController.h"

#include "Support/L10n.h"
#include "support/HistoryFixture.h"
#include "support/PaletteScope.h"
#include "support/X11TestTools.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
QString output(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A number that xwininfo prints after `label`, in decimal or hexadecimal.
std::optional<qulonglong> field(const QString& info, const QString& label)
{
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral(":?\\s+(0x[0-9a-fA-F]+|-?\\d+)"));
    const QRegularExpressionMatch m = re.match(info);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = m.captured(1).toULongLong(&ok, 0);
    return ok ? std::optional(value) : std::nullopt;
}

// The window the tray item is drawn in: a frameless top-level that the tray reparents into itself.
QWidget* trayWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("QSystemTrayIconSys"))
            return w;
    return nullptr;
}

class StatusItemX11 : public HistoryFixture {
protected:
    ~StatusItemX11() override { controller.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000))
            << "the desktop runs no tray";
        writeHistory({entry(QStringLiteral("first entry"))});
        open();
        StatusItemController::Palette hooks{[this] { return visible; },
                                            [this](const QString& trigger) {
                                                shows.append(trigger);
                                                visible = true;
                                            },
                                            [this] {
                                                ++closes;
                                                visible = false;
                                            },
                                            [](const ClipItem&, bool, bool) {}};
        controller = std::make_unique<StatusItemController>(settings(), *store, l10n, hooks);
    }

    // Clicks the middle of the tray item with the given xdotool button, holding the given key.
    static bool click(QPoint centre, const QString& button, const QString& held = {})
    {
        QStringList args{QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())};
        if (!held.isEmpty())
            args << QStringLiteral("keydown") << held;
        args << QStringLiteral("click") << button;
        if (!held.isEmpty())
            args << QStringLiteral("keyup") << held;
        return X11TestTools::run(QStringLiteral("xdotool"), args);
    }

    bool menuOpen() const { return controller->menu() && controller->menu()->isVisible(); }

    L10n l10n{*m_settings.defaults, [] { return QStringList{QStringLiteral("en")}; }};
    std::unique_ptr<StatusItemController> controller;
    bool visible = false;
    QStringList shows;
    int closes = 0;
};
} // namespace

TEST_F(StatusItemX11, TheTrayEmbedsTheItemAndItsClicksReachThePaletteAndTheMenu)
{
    // Embedded: the tray has taken the item's window as its own child.
    QWidget* window = nullptr;
    QString info;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window = trayWindow();
            if (!window)
                return false;
            info = output(QStringLiteral("xwininfo"),
                          {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(window->winId())});
            const auto parent = field(info, QStringLiteral("Parent window id"));
            const auto root = field(info, QStringLiteral("Root window id"));
            return parent && root && *parent != *root;
        },
        5000))
        << info.toStdString();
    QPoint centre;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            info = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
            const auto x = field(info, QStringLiteral("Absolute upper-left X"));
            const auto y = field(info, QStringLiteral("Absolute upper-left Y"));
            const auto width = field(info, QStringLiteral("Width"));
            const auto height = field(info, QStringLiteral("Height"));
            if (!x || !y || !width || !height || !info.contains(QStringLiteral("IsViewable")))
                return false;
            centre = QPoint(int(*x + *width / 2), int(*y + *height / 2));
            return true;
        },
        5000))
        << info.toStdString();

    // A left click opens the palette, the next one closes it.
    ASSERT_TRUE(click(centre, QStringLiteral("1")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.size() == 1; }, 3000));
    EXPECT_EQ(shows, QStringList{QStringLiteral("icon")});
    QTest::qWait(600); // not a double click
    ASSERT_TRUE(click(centre, QStringLiteral("1")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 3000));

    // A right click opens the menu; Escape closes it.
    QTest::qWait(600);
    ASSERT_TRUE(click(centre, QStringLiteral("3")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuOpen(); }, 3000));
    EXPECT_EQ(controller->menu()->actions().at(2)->iconText(), QStringLiteral("first entry"));
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Escape")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->menu() == nullptr; }, 3000));

    // A Ctrl-click opens the menu too and leaves the palette alone.
    QTest::qWait(600);
    ASSERT_TRUE(click(centre, QStringLiteral("1"), QStringLiteral("ctrl")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menuOpen(); }, 3000));
    EXPECT_EQ(shows.size(), 1);
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Escape")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->menu() == nullptr; }, 3000));
}

namespace {
struct MenuLook {
    const char* name;
    bool dark;
    bool paused;
};
void PrintTo(const MenuLook& c, std::ostream* os)
{
    *os << c.name;
}
class StatusItemMenuLook : public StatusItemX11, public ::testing::WithParamInterface<MenuLook> {};
} // namespace

// The pause item carries a check mark while paused and nothing otherwise (no empty box), in light and
// dark; the pictures go to screenshots/ for a person to look at.
TEST_P(StatusItemMenuLook, ThePauseItemShowsACheckMarkOnlyWhilePaused)
{
    const MenuLook& look = GetParam();
    PaletteScope scope(look.dark);
    settings().setMonitoringPaused(look.paused);
    // Opened at the pointer, which then leaves it: no row is highlighted.
    QCursor::setPos(800, 500);
    controller->clicked(QSystemTrayIcon::Context, Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuOpen(); }, 3000));
    QMenu* menu = controller->menu();
    QCursor::setPos(5, 900);
    QTest::qWait(300);
    const QImage shot = menu->grab().toImage();
    const QString dir = QStringLiteral(TOVANELLE_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    shot.save(dir + QStringLiteral("/tray-menu-%1.png").arg(QString::fromLatin1(look.name)));

    QAction* pause = nullptr;
    for (QAction* action : menu->actions())
        if (action->iconText().endsWith(QStringLiteral("Clipboard Monitoring")))
            pause = action;
    ASSERT_NE(pause, nullptr);
    // Left of where the texts start (the first inked column of "Open Tovanelle", which never has a mark):
    // where a check mark or a box would be drawn.
    const QColor background = shot.pixelColor(menu->actionGeometry(pause).right() - 2, 2);
    const auto inked = [&](int x, int y) {
        return std::abs(shot.pixelColor(x, y).lightness() - background.lightness()) > 40;
    };
    // Inside the menu's frame.
    const int left = menu->style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, menu) +
                     menu->style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, menu) + 1;
    const QRect open = menu->actionGeometry(menu->actions().first());
    int textStart = open.right();
    for (int y = open.top() + 2; y <= open.bottom() - 2; ++y)
        for (int x = left; x < textStart; ++x)
            if (inked(x, y))
                textStart = x;
    const QRect row = menu->actionGeometry(pause);
    int ink = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = left; x < textStart - 1; ++x)
            ink += inked(x, y) ? 1 : 0;
    if (look.paused)
        EXPECT_GT(ink, 6) << textStart;
    else
        EXPECT_EQ(ink, 0) << textStart;
    menu->hide();
}

INSTANTIATE_TEST_SUITE_P(Looks, StatusItemMenuLook,
                         ::testing::Values(MenuLook{"LightActive", false, false}, MenuLook{"LightPaused", false, true},
                                           MenuLook{"DarkActive", true, false}, MenuLook{"DarkPaused", true, true}),
                         [](const auto& p) { return std::string(p.param.name); });
