/*
 * Makes a small real file system fail under a running HistoryStore and checks that nothing already
 * saved is lost. The fixture places the history folder on the mount and selects a ManualScheduler,
 * so delayed work runs as the test advances time. For each entry of kFaults the test saves a
 * baseline, starts the fault, adds captures, ends the fault and makes one more change that has to
 * save everything.
 */
#include "Core/HistoryStore.h"

#include "support/EventLoop.h"
#include "support/HistoryFixture.h"
#include "support/ManualScheduler.h"
#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// What a small real file system can be made to refuse, and how it is put right again.
struct Fault {
    const char* name;
    std::function<bool(SmallFileSystem&)> begin;
    std::function<bool(SmallFileSystem&)> end;
};
const Fault kFaults[] = {
    {"a full disk", [](SmallFileSystem& fs) { return fs.fill(); },
     [](SmallFileSystem& fs) {
         fs.release();
         return true;
     }},
    {"a read-only folder", [](SmallFileSystem& fs) { return fs.setReadOnly(true); },
     [](SmallFileSystem& fs) { return fs.setReadOnly(false); }},
};
} // namespace

// The history folder on a 1 MiB tmpfs.
class HistoryDiskFaultTest : public HistoryFixture {
protected:
    // store belongs to the base class and would outlive fs and manual, which it uses, as derived
    // members are destroyed first.
    ~HistoryDiskFaultTest() override { store.reset(); }
    void SetUp() override
    {
        if (!fs.mounted())
            GTEST_SKIP() << "mounting a tmpfs needs root: " << fs.error().toStdString();
        placeIn(fs.path());
        scheduler = &manual;
    }

    SmallFileSystem fs;
    ManualScheduler manual;
};

TEST_F(HistoryDiskFaultTest, AFailedWriteKeepsEveryOldFileAndTheNextChangeSavesEverything)
{
    const QString longText(20000, QLatin1Char('L'));
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        store.reset();
        QDir(historyDir()).removeRecursively();
        HistoryStore& s = open();
        for (int i = 0; i < 11; ++i)
            s.ingest(ClipCapture{.text = QStringLiteral("entry %1").arg(i)});
        // The prefix keeps this text different from the bare longText added later, which would
        // otherwise count as a repeated copy.
        s.ingest(ClipCapture{.text = QStringLiteral("long ") + longText});
        s.ingest(ClipCapture{.kind = ClipKind::image, .imageData = png(400, 200)});
        s.saveNow();
        const QByteArray before = readFile(historyFile());
        ASSERT_EQ(historyOnDisk().size(), 13);
        const QStringList blobsBefore = filesIn(QStringLiteral("blobs"));
        const QStringList thumbsBefore = filesIn(QStringLiteral("thumbs"));
        // One file for the long text and one for the image; the eleven short texts stay inside
        // history.json.
        ASSERT_EQ(blobsBefore.size(), 2);
        ASSERT_EQ(thumbsBefore.size(), 1);

        ASSERT_TRUE(fault.begin(fs));
        s.ingest(ClipCapture{.text = QStringLiteral("during the fault")});
        s.ingest(ClipCapture{.text = longText});
        s.ingest(ClipCapture{.kind = ClipKind::image, .imageData = png(300, 100)});
        // Gives a delayed save its chance to fail before saveNow() tries as well.
        manual.advance(2.5);
        s.saveNow();
        EXPECT_EQ(readFile(historyFile()), before);
        EXPECT_EQ(historyFolderFiles(), QStringList{QStringLiteral("history.json")});
        EXPECT_EQ(filesIn(QStringLiteral("blobs")), blobsBefore);
        EXPECT_EQ(filesIn(QStringLiteral("thumbs")), thumbsBefore);
        // Its file could not be written, so the long text stays whole in the entry.
        EXPECT_EQ(s.items().at(1).inlineText(), longText);
        EXPECT_FALSE(s.items().at(1).hasTextBlob);
        {
            // A start while the fault lasts finds the last good history.
            HistoryStore next(historyDir(), settings(), clock, sink, manual);
            next.waitUntilReady();
            EXPECT_EQ(next.items().size(), 13);
            EXPECT_FALSE(next.movedAsidePath());
        }

        ASSERT_TRUE(fault.end(fs));
        // A pin is change enough: the save must carry all 13 + 3 = 16 entries, including those
        // whose earlier save failed.
        s.togglePin(s.items().at(0).id);
        manual.advance(0.5);
        ASSERT_TRUE(EventLoop::waitUntil([&] { return historyOnDisk().size() == 16; }));
        const QList<ClipItem> onDisk = historyOnDisk();
        EXPECT_EQ(onDisk.at(2).inlineText(), QStringLiteral("during the fault"));
        EXPECT_TRUE(onDisk.at(0).pinned);
    }
}
