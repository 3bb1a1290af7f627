// The palette as the application builds it (controller, panel and view) on the real desktop, driven with
// the keyboard through the X server.
#include "UI/Palette/PaletteController.h"

#include "Core/AppSettings.h"
#include "UI/Palette/HUDToast.h"
#include "UI/Palette/PalettePanel.h"
#include "UI/Palette/PaletteView.h"

#include "support/EventLoop.h"
#include "support/FakeWorkspace.h"
#include "support/ManualScheduler.h"
#include "support/PaletteFixture.h"
#include "support/X11TestTools.h"

#include <QDeadlineTimer>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PaletteReopenX11 : public PaletteFixture {
protected:
    // A history of 20 texts, "entry 0" the newest; the list shows about seven of them at once.
    void make()
    {
        QList<ClipItem> items;
        for (int i = 0; i < 20; ++i)
            items.append(entryOf(ClipKind::text, QStringLiteral("entry %1").arg(i), i * 60));
        openWith(items);
        picked.clear();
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
                    // As the paste engine does.
                    if (settings().moveToTopOnPaste())
                        store->touch(item.id);
                    picked.append(item.inlineText());
                    done(true);
                },
            .copy = [this](const ClipItem& item, bool) { picked.append(item.inlineText()); },
            .drawSample = [] { return 5; },
            .visibleFrame = [] { return std::optional<QRect>(QRect(0, 0, 1600, 1000)); },
            .makeContent =
                [this](PaletteModel& model) {
                    view = new PaletteView(model, l10n, settings(), *store, scheduler, icons, dates);
                    return view;
                },
        });
    }
    void TearDown() override
    {
        controller.reset();
        PaletteFixture::TearDown();
    }

    void openPalette()
    {
        controller->show(QStringLiteral("hotkey"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel()));
        // Qt may still count the panel active from the previous opening: wait for the X server's own word,
        // so keys are not sent while the window manager is still handing the focus over.
        ASSERT_TRUE(
            EventLoop::waitUntil([&] { return X11TestTools::inputFocus() == controller->panel()->winId(); }, 3000));
    }
    // Asks the window manager to give a window the keyboard and waits until the X server has, without
    // running this thread's event loop: Qt reads the focus changes only later, all in one batch.
    static bool activateUnread(quint64 window)
    {
        if (!X11TestTools::run(QStringLiteral("xdotool"),
                               {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}))
            return false;
        const QDeadlineTimer deadline(5000);
        while (X11TestTools::inputFocus() != window) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    // Whether the selected row lies wholly inside the list's viewport.
    bool selectionInView() const
    {
        const PaletteModel& m = controller->model();
        for (qsizetype i = 0; i < m.visible().size(); ++i)
            if (m.visible().at(i).id == m.selectedID()) {
                const QRect row = view->list()->visualRect(view->list()->model()->index(int(i), 0));
                return view->list()->viewport()->rect().contains(row);
            }
        return false;
    }

    ManualScheduler scheduler{&clock};
    FakeWorkspace workspace;
    HUDToast toast{scheduler};
    QStringList picked;
    PaletteView* view = nullptr; // owned by the panel
    std::unique_ptr<PaletteController> controller;
};

} // namespace

TEST_F(PaletteReopenX11, EveryOpeningShowsTheSelectedRow)
{
    struct Case {
        const char* what;
        bool moveToTop;
        const char* pickKeys;
    };
    for (const Case& c :
         {Case{"paste, moved to the top", true, "Return"}, Case{"paste, left in place", false, "Return"},
          Case{"copy, moved to the top", true, "ctrl+Return"}, Case{"copy, left in place", false, "ctrl+Return"}}) {
        SCOPED_TRACE(c.what);
        make();
        settings().setMoveToTopOnPaste(c.moveToTop);
        openPalette();
        ASSERT_TRUE(X11TestTools::run(QStringLiteral("xdotool"),
                                      {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"),
                                       QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                                       QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                                       QStringLiteral("Down"), QStringLiteral("Down")}));
        ASSERT_TRUE(EventLoop::waitUntil(
            [&] { return controller->model().selectedID() == controller->model().visible().at(8).id; }));
        EXPECT_GT(view->list()->verticalScrollBar()->value(), 0) << "the ninth row was scrolled to";
        ASSERT_TRUE(X11TestTools::key(QString::fromUtf8(c.pickKeys)));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return !controller->isVisible(); }));
        EXPECT_EQ(picked, QStringList{QStringLiteral("entry 8")});
        QCoreApplication::processEvents(); // the store's change reaches the model

        openPalette();
        const PaletteModel& m = controller->model();
        ASSERT_FALSE(m.visible().isEmpty());
        EXPECT_EQ(m.selectedID(), m.visible().first().id);
        EXPECT_TRUE(EventLoop::waitUntil([&] { return selectionInView(); }, 2000));

        // Return picks the row the user sees.
        picked.clear();
        ASSERT_TRUE(X11TestTools::key(QStringLiteral("Return")));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return !picked.isEmpty(); }));
        EXPECT_EQ(picked.first(), m.visible().first().inlineText());
        controller.reset();
    }
}

// The keyboard goes to another window of the application and comes back before the palette's process reads
// either change, so Qt reports the palette inactive and active again in one batch, as it does when its wait
// for a FocusIn after a closing runs out just before the window manager's FocusIn for a reopened palette.
// When the palette acts on the deactivation it has the keyboard again: it stays open and takes the keys.
TEST_F(PaletteReopenX11, ADeactivationTakenBackInTheSameBatchLeavesThePaletteOpen)
{
    make();
    QWidget other;
    other.setGeometry(20, 40, 240, 120);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    openPalette();

    QWindow* window = controller->panel()->windowHandle();
    QList<bool> seen;
    {
        QObject scope;
        QObject::connect(window, &QWindow::activeChanged, &scope, [&] { seen.append(window->isActive()); });
        ASSERT_TRUE(activateUnread(other.winId()));
        ASSERT_TRUE(activateUnread(controller->panel()->winId()));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return seen.size() >= 2; }));
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(seen, (QList<bool>{false, true}));
    ASSERT_TRUE(controller->isVisible()) << "a deactivation already taken back closed the palette";

    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Down")));
    ASSERT_TRUE(EventLoop::waitUntil(
        [&] { return controller->model().selectedID() == controller->model().visible().at(1).id; }));
    ASSERT_TRUE(X11TestTools::key(QStringLiteral("Return")));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !picked.isEmpty(); }));
    EXPECT_EQ(picked, QStringList{QStringLiteral("entry 1")});
}
