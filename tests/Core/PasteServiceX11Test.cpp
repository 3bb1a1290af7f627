/*
 * Runs the paste service on a real X11 desktop: keys travel through the X server into a text
 * field, and xclip processes play the other applications. Results arrive from outside at their own
 * pace, so the tests poll for them with a time limit while the event loop keeps running. The
 * service normally uses the main scheduler and real pauses; one test swaps in a manual clock to
 * look between two keys. The tests need a display, xclip and xdotool, and the field has to have
 * the focus before a paste starts.
 */
#include "Core/PasteService.h"

#include "Core/ClipboardMonitor.h"

#include "Platform/X11/X11AccessTrust.h"
#include "Platform/X11/X11KeyInjector.h"
#include "Platform/X11/X11Pasteboard.h"
#include "Platform/X11/X11Workspace.h"
#include "support/EventLoop.h"
#include "support/FakeWorkspace.h"
#include "support/HistoryFixture.h"
#include "support/ManualScheduler.h"
#include "support/TestTextField.h"
#include "support/X11TestTools.h"
#include "support/Xclip.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
// The real desktop: the X11 clipboard, XTest keys, and the test field as the frontmost application.
class PasteServiceX11 : public HistoryFixture {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp() also keeps the test body from running, so no keys are sent
        // without a working clipboard.
        ASSERT_TRUE(pasteboard.isValid());
        open();
        service =
            std::make_unique<PasteService>(pasteboard, *store, settings(), keys, trust, ignored, Scheduler::main());
        ASSERT_TRUE(field.waitForWindow());
        ManualClock windowClock;
        QTemporaryDir data;
        AppCatalog catalog(windowClock, {data.path()});
        X11Workspace workspace(catalog);
        // The keys go to whatever window has the focus. Without this wait a test could type into
        // another one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.activeWindow() == field.window(); }, 5000));
    }
    // The field is declared after the service and would be destroyed before it, so the service is
    // released here first.
    ~PasteServiceX11() override { service.reset(); }

    // Another application copies text; true once the clipboard holds it.
    bool otherCopies(std::unique_ptr<Xclip>& owner, const QByteArray& text)
    {
        // The caller keeps the owner: on X11 the copying application itself hands out the text, so
        // it has to live as long as the text is to be read.
        owner = std::make_unique<Xclip>(QStringLiteral("UTF8_STRING"), text);
        // Reading the text back shows that the clipboard has really changed hands; a started
        // process alone does not.
        return owner->started() &&
               QTest::qWaitFor([&] { return Xclip::paste(QStringLiteral("UTF8_STRING")) == text; }, 5000);
    }

    std::optional<PasteService::Outcome> pasteAndWait(const ClipItem& item)
    {
        std::optional<PasteService::Outcome> outcome;
        service->paste(item, false, [&](PasteService::Outcome o) { outcome = o; });
        // Ten seconds of real time, during which the events of the clipboard and of the field are
        // handled too.
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 10000))
            ADD_FAILURE() << "the paste did not complete";
        return outcome;
    }

    X11Pasteboard pasteboard;
    X11KeyInjector keys;
    X11AccessTrust trust;
    QSet<qint64> ignored;
    ManualScheduler manual; // for the tests that step the paste's pauses themselves
    std::unique_ptr<PasteService> service;
    TestTextField field;
};

TEST_F(PasteServiceX11, APasteLandsInTheFocusedFieldOfAnotherApplication)
{
    settings().setRestoreClipboardAfterPaste(false);
    // One character from Latin-1 and one from beyond it, so a conversion to a narrower encoding on
    // the way would be seen.
    EXPECT_EQ(pasteAndWait(entry(QStringLiteral("pasted through the engine \u00e9\u4e2d"))),
              PasteService::Outcome::pasted);
    EXPECT_TRUE(field.waitForText(QStringLiteral("pasted through the engine \u00e9\u4e2d")));
    EXPECT_EQ(Xclip::paste(QStringLiteral("UTF8_STRING")),
              QStringLiteral("pasted through the engine \u00e9\u4e2d").toUtf8());
}

TEST_F(PasteServiceX11, EachKeyOfCtrlVGoesOutAtItsOwnTurnOfTheScheduler)
{
    settings().setRestoreClipboardAfterPaste(false);
    // Replaces the service from SetUp() by one whose pauses pass only when the test moves the
    // clock.
    service = std::make_unique<PasteService>(pasteboard, *store, settings(), keys, trust, ignored, manual);
    std::optional<PasteService::Outcome> outcome;
    service->paste(entry(QStringLiteral("typed key by key")), false, [&](PasteService::Outcome o) { outcome = o; });

    manual.advance(PasteService::pasteDelayMs / 1000.0);
    // The clock has made the key go out, but it reaches the field by way of the X server, in real
    // time.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !field.keys().isEmpty(); }));
    EXPECT_EQ(field.keys().last().first, int(Qt::Key_Control));
    // Only Ctrl is down so far, so nothing may have been pasted.
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_FALSE(outcome);

    manual.advance(PasteService::keyPauseMs / 1000.0);
    EXPECT_TRUE(field.waitForText(QStringLiteral("typed key by key")));
    EXPECT_EQ(field.keys().last(), std::make_pair(int(Qt::Key_V), int(Qt::ControlModifier)));
    // Three pauses are left: up to the release of V, up to the release of Ctrl, and the one after
    // the last key.
    manual.advance(3 * PasteService::keyPauseMs / 1000.0);
    EXPECT_EQ(outcome, PasteService::Outcome::pasted);

    // Ctrl went up with the rest: a key typed now comes without it.
    ASSERT_TRUE(X11TestTools::run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("x")}));
    // With Ctrl still held, the x would arrive as a shortcut and not as a letter.
    EXPECT_TRUE(field.waitForText(QStringLiteral("typed key by keyx")));
}

// A text field takes the paths, a file manager the files, as from a file manager's copy.
TEST_F(PasteServiceX11, AFileEntryGivesATextFieldItsPathsAndAFileManagerItsFiles)
{
    settings().setRestoreClipboardAfterPaste(false);
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("report 100% #1 \u00e9.txt"));
    const QString other = folder.filePath(QStringLiteral("other.txt"));
    writeFile(report, "r");
    writeFile(other, "o");
    // Builds an entry as for copied files: the paths are both the list and, one to a line, the
    // text.
    const auto files = [&](const QStringList& paths) {
        ClipItem item = entry(paths.join(u'\n'));
        item.kind = ClipKind::file;
        item.fileURLs = paths;
        return item;
    };

    EXPECT_EQ(pasteAndWait(files({report})), PasteService::Outcome::pasted);
    // A single file gives its bare path, with no line end after it.
    EXPECT_TRUE(field.waitForText(report)) << field.text().toStdString();

    EXPECT_EQ(pasteAndWait(files({report, other})), PasteService::Outcome::pasted);
    // The field already holds the first path, so the second paste is judged by what the clipboard
    // offers to others.
    const QStringList targets = Xclip::targets();
    for (const char* target :
         {"text/uri-list", "x-special/gnome-copied-files", "UTF8_STRING", "text/plain", "text/plain;charset=utf-8"})
        EXPECT_TRUE(targets.contains(QLatin1String(target))) << target << " in " << targets.join(u' ').toStdString();
    // The file name is escaped by hand, as a check that does not depend on QUrl; only the folder,
    // whose path is not known beforehand, is converted.
    const QByteArray reportURL =
        QUrl::fromLocalFile(folder.path()).toEncoded() + "/report%20100%25%20%231%20%C3%A9.txt";
    const QByteArray otherURL = QUrl::fromLocalFile(other).toEncoded();
    EXPECT_EQ(Xclip::paste(QStringLiteral("text/uri-list")), reportURL + "\r\n" + otherURL + "\r\n");
    EXPECT_EQ(Xclip::paste(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + reportURL + "\n" + otherURL);
    // The text has the paths as they are, without escapes, separated by a line feed.
    EXPECT_EQ(Xclip::paste(QStringLiteral("UTF8_STRING")), (report + u'\n' + other).toUtf8());
}

TEST_F(PasteServiceX11, RestoreAfterPastePutsThePreviousContentsBack)
{
    settings().setRestoreClipboardAfterPaste(true);
    // Has to stay alive until the service has read its snapshot, which it asks this owner for.
    std::unique_ptr<Xclip> before;
    ASSERT_TRUE(otherCopies(before, "copied before the paste"));
    EXPECT_EQ(pasteAndWait(entry(QStringLiteral("the pasted entry"))), PasteService::Outcome::pasted);
    EXPECT_TRUE(field.waitForText(QStringLiteral("the pasted entry")));
    // Read by a separate process, so the restored text is really served to other applications.
    EXPECT_EQ(Xclip::paste(QStringLiteral("UTF8_STRING")), "copied before the paste");
    EXPECT_TRUE(ignored.contains(pasteboard.changeCount()));
}

TEST_F(PasteServiceX11, NeitherThePasteNorTheRestoreIsRecorded)
{
    settings().setRestoreClipboardAfterPaste(true);
    FakeWorkspace front;
    ClipboardMonitor monitor(pasteboard, front, settings(), *store, Scheduler::main(), sink);
    // The service writes its change counts into the monitor's own set, which is where the monitor
    // looks for changes to pass over.
    service = std::make_unique<PasteService>(pasteboard, *store, settings(), keys, trust, monitor.ignoredChangeCounts(),
                                             Scheduler::main());
    monitor.start();
    std::unique_ptr<Xclip> before;
    ASSERT_TRUE(otherCopies(before, "copied before the paste"));
    // Shows that the monitor is at work and records a foreign copy. Without this the unchanged
    // size below would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->items().size() == 1; }, 5000));

    EXPECT_EQ(pasteAndWait(entry(QStringLiteral("the pasted entry"))), PasteService::Outcome::pasted);
    EXPECT_TRUE(field.waitForText(QStringLiteral("the pasted entry")));
    EXPECT_EQ(Xclip::paste(QStringLiteral("UTF8_STRING")), "copied before the paste");
    // Several polls after the restore: the two own writes never became entries.
    QTest::qWait(600);
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().inlineText(), QStringLiteral("copied before the paste"));
    // The monitor has met both counts and taken them out again.
    EXPECT_TRUE(monitor.ignoredChangeCounts().isEmpty());
    // The monitor is local to this test and ends before the fixture's destructor would release the
    // service.
    service.reset(); // it holds the monitor's set
}

TEST_F(PasteServiceX11, ACopyByAnotherApplicationDuringThePausePreventsTheRestore)
{
    settings().setRestoreClipboardAfterPaste(true);
    std::unique_ptr<Xclip> before;
    ASSERT_TRUE(otherCopies(before, "copied before the paste"));
    std::optional<PasteService::Outcome> outcome;
    // Not waited for, so that the test can act while the service pauses before its restore.
    service->paste(entry(QStringLiteral("the pasted entry")), false, [&](PasteService::Outcome o) { outcome = o; });
    ASSERT_TRUE(field.waitForText(QStringLiteral("the pasted entry")));
    ASSERT_FALSE(outcome); // still waiting to restore
    std::unique_ptr<Xclip> during;
    // A second owner takes over the clipboard in real time, so the restore pause has to be long
    // enough for a process to start and copy.
    ASSERT_TRUE(otherCopies(during, "copied during the pause"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    // Leaves time for a restore that would still come after the outcome.
    QTest::qWait(200);
    EXPECT_EQ(Xclip::paste(QStringLiteral("UTF8_STRING")), "copied during the pause");
}
} // namespace
