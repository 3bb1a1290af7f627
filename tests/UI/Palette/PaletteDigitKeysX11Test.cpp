#include "UI/Palette/PaletteController.h"

#include "Support/L10n.h"
#include "UI/Palette/HUDToast.h"
#include "UI/Palette/PalettePanel.h"

#include "support/EventLoop.h"
#include "support/FakeWorkspace.h"
#include "support/HistoryFixture.h"
#include "support/ManualScheduler.h"
#include "support/X11TestTools.h"

#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The keyboard layout of the desktop, put back when the test ends.
class KeyboardLayout {
public:
    KeyboardLayout()
    {
        QProcess query;
        query.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
        query.waitForFinished(5000);
        const auto match = QRegularExpression(QStringLiteral("layout:\\s*(\\S+)"))
                               .match(QString::fromLocal8Bit(query.readAllStandardOutput()));
        m_original = match.hasMatch() ? match.captured(1) : QStringLiteral("us");
    }
    ~KeyboardLayout() { X11TestTools::run(QStringLiteral("setxkbmap"), {m_original}); }
    bool use(const QString& layout) { return X11TestTools::run(QStringLiteral("setxkbmap"), {layout}); }

private:
    QString m_original;
};

// The palette on the real desktop, over the entries "one", "two" and "three", newest first.
class PaletteDigitKeysX11 : public HistoryFixture {
protected:
    void SetUp() override
    {
        writeHistory({entry(QStringLiteral("one")), entry(QStringLiteral("two")), entry(QStringLiteral("three"))});
        open();
        controller = std::make_unique<PaletteController>(PaletteController::Dependencies{
            .history = *store,
            .settings = settings(),
            .l10n = l10n,
            .workspace = workspace,
            .clock = clock,
            .scheduler = scheduler,
            .toast = toast,
            .sink = sink,
            .paste =
                [this](const ClipItem& item, bool, std::function<void(bool)> done) {
                    pasted.append(item.inlineText());
                    done(true);
                },
            .copy = [](const ClipItem&, bool) {},
            .drawSample = [] { return 5; },
            .visibleFrame = [] { return std::optional<QRect>(QRect(0, 0, 1600, 1000)); },
            .makeContent = [](PaletteModel&) { return new QLineEdit; },
        });
    }
    void TearDown() override { controller.reset(); }

    void openPalette()
    {
        controller->show(QStringLiteral("hotkey"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel()));
        // Qt may still count the panel active from the previous opening: wait for the X server's own word,
        // so the key is not sent while the window manager is still handing the focus over.
        ASSERT_TRUE(
            EventLoop::waitUntil([&] { return X11TestTools::inputFocus() == controller->panel()->winId(); }, 3000));
        controller->panel()->findChild<QLineEdit*>()->setFocus();
    }

    ManualScheduler scheduler{&clock};
    FakeWorkspace workspace;
    L10n l10n{*m_settings.defaults, [] { return QStringList{QStringLiteral("en")}; }};
    HUDToast toast{scheduler};
    QStringList pasted;
    std::unique_ptr<PaletteController> controller;
};

} // namespace

// On AZERTY the digit row types & é " ' without Shift; Ctrl with those keys still picks by position.
TEST_F(PaletteDigitKeysX11, CtrlWithTheDigitRowPicksByPositionOnAFrenchLayout)
{
    KeyboardLayout layout;
    ASSERT_TRUE(layout.use(QStringLiteral("fr")));
    struct Case {
        const char* keys; // xdotool's names of the keys as the French layout types them
        const char* picked;
    };
    for (const Case& c : {Case{"ctrl+ampersand", "one"}, Case{"ctrl+eacute", "two"}, Case{"ctrl+quotedbl", "three"}}) {
        SCOPED_TRACE(c.keys);
        pasted.clear();
        openPalette();
        ASSERT_TRUE(X11TestTools::key(QString::fromUtf8(c.keys)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pasted.isEmpty(); }, 3000));
        EXPECT_EQ(pasted, QStringList{QString::fromUtf8(c.picked)});
        EXPECT_FALSE(controller->isVisible());
    }
}
