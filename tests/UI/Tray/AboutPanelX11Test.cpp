#include "UI/Tray/AboutPanel.h"

#include "Platform/AppInfo.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "support/X11TestTools.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
struct Language {
    const char* code;
    const char* title;
};
void PrintTo(const Language& l, std::ostream* os)
{
    *os << l.code;
}
class AboutPanelX11 : public ::testing::TestWithParam<Language> {};

QStringList labelTexts(const QWidget& panel)
{
    QStringList out;
    for (const QLabel* label : panel.findChildren<QLabel*>())
        out << label->text();
    return out;
}
} // namespace

// Under a real window manager: wide enough for its whole title, with the name, version, page and a
// text-only button; the pictures (with the window manager's frame) go to screenshots/.
TEST_P(AboutPanelX11, ShowsItsWholeTitleNameVersionAndPage)
{
    const Language& language = GetParam();
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    l10n.apply(QString::fromLatin1(language.code));
    AboutPanel panel(l10n);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 5000));
    // The pictures want the window manager's frame. Under load Qt can learn of the frame late or not at
    // all; that is no fault of the panel, so the checks below do not depend on it.
    (void)QTest::qWaitFor([&] { return panel.frameGeometry() != panel.geometry(); }, 5000);
    QTest::qWait(300);

    EXPECT_EQ(panel.windowTitle(), QString::fromUtf8(language.title));
    EXPECT_GE(panel.width(), AboutPanel::kMinimumWidth);
    // The window manager's title font is not ours: a wide margin for it and the frame's buttons.
    EXPECT_GE(panel.width(), panel.fontMetrics().horizontalAdvance(panel.windowTitle()) * 3 / 2 + 120);
    const QStringList texts = labelTexts(panel);
    EXPECT_TRUE(texts.contains(AppInfo::productName()));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version %1 (%2)").arg(AppInfo::shortVersion(), AppInfo::buildNumber())))
        << texts.join(QLatin1Char('|')).toStdString();
    const QLabel* page = panel.findChild<QLabel*>(QStringLiteral("productPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->text().contains(QUrl(AppInfo::productPage()).host()));
    const QList<QPushButton*> buttons = panel.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_TRUE(buttons.first()->icon().isNull());

    const QString shots = QStringLiteral(TOVANELLE_BINARY_DIR "/screenshots");
    QDir().mkpath(shots);
    const QRect frame = panel.frameGeometry().adjusted(-8, -8, 8, 8);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(shots + QStringLiteral("/about-%1.png").arg(QString::fromLatin1(language.code)));

    buttons.first()->click();
    EXPECT_FALSE(panel.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Languages, AboutPanelX11,
                         ::testing::Values(Language{"en", "About Tovanelle"}, Language{"de", "Über Tovanelle"}),
                         [](const auto& p) { return std::string(p.param.code); });

// A panel left open while the interface language changes speaks the new one at once, in the window manager's
// title bar too, and widens for a longer title.
TEST(AboutPanelLanguageX11, AnOpenPanelSpeaksTheNewLanguage)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    l10n.apply(QStringLiteral("en"));
    AboutPanel panel(l10n);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 5000));

    l10n.apply(QStringLiteral("ja"));
    const QString title = QStringLiteral("Tovanelle について");
    EXPECT_EQ(panel.windowTitle(), title);
    EXPECT_TRUE(labelTexts(panel).contains(
        QStringLiteral("バージョン %1 (%2)").arg(AppInfo::shortVersion(), AppInfo::buildNumber())))
        << labelTexts(panel).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(labelTexts(panel).contains(
        QStringLiteral("Version %1 (%2)").arg(AppInfo::shortVersion(), AppInfo::buildNumber())));
    EXPECT_GE(panel.minimumWidth(), panel.fontMetrics().horizontalAdvance(title) * 3 / 2 + 120);
    const QString shown = QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"%1\"").arg(title);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return X11TestTools::output(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(panel.winId()),
                                                                  QStringLiteral("_NET_WM_NAME")}) == shown;
        },
        5000));
}
