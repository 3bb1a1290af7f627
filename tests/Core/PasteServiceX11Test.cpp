#include "Core/PasteService.h"

#include "Core/ClipboardMonitor.h"

#include "Platform/X11/X11AccessTrust.h"
#include "Platform/X11/X11KeyInjector.h"
#include "Platform/X11/X11Pasteboard.h"
#include "Platform/X11/X11Workspace.h"
#include "support/FakeWorkspace.h"
#include "support/HistoryFixture.h"
#include "support/TestTextField.h"
#include "support/Xclip.h"

#include <QTest>

namespace {
// The real desktop: the X11 clipboard, XTest keys, and the test field as the frontmost application.
class PasteServiceX11 : public HistoryFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasteboard.isValid());
        open();
        service =
            std::make_unique<PasteService>(pasteboard, *store, settings(), keys, trust, ignored, Scheduler::main());
        ASSERT_TRUE(field.waitForWindow());
        ManualClock windowClock;
        QTemporaryDir data;
        AppCatalog catalog(windowClock, {data.path()});
        X11Workspace workspace(catalog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.activeWindow() == field.window(); }, 5000));
    }
    ~PasteServiceX11() override { service.reset(); }

    // Another application copies text; true once the clipboard holds it.
    bool otherCopies(std::unique_ptr<Xclip>& owner, const QByteArray& text)
    {
        owner = std::make_unique<Xclip>(QStringLiteral("UTF8_STRING"), text);
        return owner->started() &&
               QTest::qWaitFor([&] { return Xclip::paste(QStringLiteral("UTF8_STRING")) == text; }, 5000);
    }

    std::optional<PasteService::Outcome> pasteAndWait(const ClipItem& item)
    {
        std::optional<PasteService::Outcome> outcome;
        service->paste(item, false, [&](PasteService::Outcome o) { outcome = o; });
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 10000))
            ADD_FAILURE() << "the paste did not complete";
        return outcome;
    }

    X11Pasteboard pasteboard;
    X11KeyInjector keys;
    X11AccessTrust trust;
    QSet<qint64> ignored;
    std::unique_ptr<PasteService> service;
    TestTextField field;
};

TEST_F(PasteServiceX11, APasteLandsInTheFocusedFieldOfAnotherApplication)
{
    settings().setRestoreClipboardAfterPaste(false);
    EXPECT_EQ(pasteAndWait(entry(QStringLiteral("pasted through the engine \u00e9\u4e2d"))),
              PasteService::Outcome::pasted);
    EXPECT_TRUE(field.waitForText(QStringLiteral("pasted through the engine \u00e9\u4e2d")));
    EXPECT_EQ(Xclip::paste(QStringLiteral("UTF8_STRING")),
              QStringLiteral("pasted through the engine \u00e9\u4e2d").toUtf8());
}

TEST_F(PasteServiceX11, RestoreAfterPastePutsThePreviousContentsBack)
{
    settings().setRestoreClipboardAfterPaste(true);
    std::unique_ptr<Xclip> before;
    ASSERT_TRUE(otherCopies(before, "copied before the paste"));
    EXPECT_EQ(pasteAndWait(entry(QStringLiteral("the pasted entry"))), PasteService::Outcome::pasted);
    EXPECT_TRUE(field.waitForText(QStringLiteral("the pasted entry")));
    EXPECT_EQ(Xclip::paste(QStringLiteral("UTF8_STRING")), "copied before the paste");
    EXPECT_TRUE(ignored.contains(pasteboard.changeCount()));
}

TEST_F(PasteServiceX11, NeitherThePasteNorTheRestoreIsRecorded)
{
    settings().setRestoreClipboardAfterPaste(true);
    FakeWorkspace front;
    ClipboardMonitor monitor(pasteboard, front, settings(), *store, Scheduler::main(), sink);
    service = std::make_unique<PasteService>(pasteboard, *store, settings(), keys, trust, monitor.ignoredChangeCounts(),
                                             Scheduler::main());
    monitor.start();
    std::unique_ptr<Xclip> before;
    ASSERT_TRUE(otherCopies(before, "copied before the paste"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->items().size() == 1; }, 5000));

    EXPECT_EQ(pasteAndWait(entry(QStringLiteral("the pasted entry"))), PasteService::Outcome::pasted);
    EXPECT_TRUE(field.waitForText(QStringLiteral("the pasted entry")));
    EXPECT_EQ(Xclip::paste(QStringLiteral("UTF8_STRING")), "copied before the paste");
    // Several polls after the restore: the two own writes never became entries.
    QTest::qWait(600);
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().inlineText(), QStringLiteral("copied before the paste"));
    EXPECT_TRUE(monitor.ignoredChangeCounts().isEmpty());
    service.reset(); // it holds the monitor's set
}

TEST_F(PasteServiceX11, ACopyByAnotherApplicationDuringThePausePreventsTheRestore)
{
    settings().setRestoreClipboardAfterPaste(true);
    std::unique_ptr<Xclip> before;
    ASSERT_TRUE(otherCopies(before, "copied before the paste"));
    std::optional<PasteService::Outcome> outcome;
    service->paste(entry(QStringLiteral("the pasted entry")), false, [&](PasteService::Outcome o) { outcome = o; });
    ASSERT_TRUE(field.waitForText(QStringLiteral("the pasted entry")));
    ASSERT_FALSE(outcome); // still waiting to restore
    std::unique_ptr<Xclip> during;
    ASSERT_TRUE(otherCopies(during, "copied during the pause"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(Xclip::paste(QStringLiteral("UTF8_STRING")), "copied during the pause");
}
} // namespace
