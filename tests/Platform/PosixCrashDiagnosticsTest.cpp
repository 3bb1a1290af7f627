#include "Platform/Posix/PosixCrashDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace {
// The helper's wait status.
int runHelper(const QString& folder, const QByteArray& mode)
{
    const QByteArray program = QByteArrayLiteral(TOVANELLE_CRASH_HELPER);
    const QByteArray dir = QFile::encodeName(folder);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(dir.constData()),
                    const_cast<char*>(mode.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

void crashInto(const QString& folder, const char* mode)
{
    const int status = runHelper(folder, mode);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// The service calls didReceive() on another thread while a test may poll delivered(), so both take
// the mutex. The tests read the fields without it after the service has ended.
class RecordingSubscriber : public CrashDiagnostics::Subscriber {
public:
    void didReceive(const QList<DiagnosticPayload>& payloads) override
    {
        const std::lock_guard lock(mutex);
        deliveries.append(payloads);
        thread = std::this_thread::get_id();
    }
    bool delivered()
    {
        const std::lock_guard lock(mutex);
        return !deliveries.isEmpty();
    }
    std::mutex mutex;
    QList<QList<DiagnosticPayload>> deliveries;
    std::thread::id thread;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(PosixCrashDiagnostics, EarlierCrashesAreDeliveredOnceOffTheMainThreadAndThenRemoved)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("crashes"));
    crashInto(folder, "null-write");
    crashInto(folder, "abort");
    ASSERT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    RecordingSubscriber subscriber;
    {
        PosixCrashDiagnostics diagnostics(folder);
        diagnostics.addSubscriber(&subscriber);
    }
    ASSERT_EQ(subscriber.deliveries.size(), 1);
    // Both crashes come together: one call with one payload that carries two diagnostics.
    ASSERT_EQ(subscriber.deliveries.first().size(), 1);
    const QList<CrashDiagnostic> crashes = subscriber.deliveries.first().first().crashDiagnostics;
    ASSERT_EQ(crashes.size(), 2);
    // The order of the two records is not part of the check, so the signals are sorted first:
    // SIGABRT (6) comes before SIGSEGV (11).
    QList<int> signals_{*crashes[0].signal, *crashes[1].signal};
    std::sort(signals_.begin(), signals_.end());
    EXPECT_EQ(signals_, (QList<int>{SIGABRT, SIGSEGV}));
    EXPECT_NE(subscriber.thread, std::this_thread::get_id());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    // A second service on the same folder stands for the next start, where the crashes must not be
    // reported again.
    RecordingSubscriber later;
    {
        PosixCrashDiagnostics diagnostics(folder);
        diagnostics.addSubscriber(&later);
    }
    EXPECT_TRUE(later.deliveries.isEmpty());
}

TEST(PosixCrashDiagnostics, DamagedRecordsAreDiscardedAndTheSoundOneDelivered)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("crashes"));
    crashInto(folder, "kill-segv");
    const QStringList written = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    QFile sound(QDir(folder).filePath(written.first()));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray record = sound.readAll();
    sound.close();

    // These variants change one detail of a real record, so each is refused for that detail and
    // not for its general shape.
    QByteArray otherSignal = record;
    otherSignal.replace("\"signal\":11", "\"signal\":999");
    QByteArray frameWithoutAddress = record;
    frameWithoutAddress.replace("\"address\":", "\"adress\":");
    QByteArray oversized = record;
    // Inserted after the first byte, the padding becomes one more member of the object. What sets
    // this record apart is its size of more than 300 KiB.
    oversized.insert(1, "\"padding\":\"" + QByteArray(300 * 1024, 'x') + "\",");
    const QList<QByteArray> damaged = {
        record.left(record.size() / 2),
        record.left(record.size() - 3),
        QByteArray(),
        QByteArray("\0\0\0\0", 4),
        QByteArray("[1,2,3]"),
        QByteArray(record).replace("\"format\":1", "\"format\":2"),
        otherSignal,
        frameWithoutAddress,
        oversized,
    };
    // The nine records get names of their own, 10000000-1.crash to 10000008-1.crash, so none
    // replaces another or the sound one.
    for (qsizetype i = 0; i < damaged.size(); ++i)
        writeFile(QDir(folder).filePath(QStringLiteral("1000000%1-1.crash").arg(i)), damaged[i]);
    // A record whose handler never finished, long ago, and one that may still be being written.
    writeFile(QDir(folder).filePath(QStringLiteral("1000000000-2.part")), record.left(40));
    const QByteArray stale = QFile::encodeName(QDir(folder).filePath(QStringLiteral("1000000000-2.part")));
    // writeFile() has just given the file the current time, so access and modification time are
    // both set back to 2001 to make it old.
    const utimbuf longAgo{1000000000, 1000000000};
    ASSERT_EQ(utime(stale.constData(), &longAgo), 0);
    writeFile(QDir(folder).filePath(QStringLiteral("9999999999-3.part")), record.left(40));

    RecordingSubscriber subscriber;
    {
        PosixCrashDiagnostics diagnostics(folder);
        diagnostics.addSubscriber(&subscriber);
    }
    ASSERT_EQ(subscriber.deliveries.size(), 1);
    const QList<CrashDiagnostic> crashes = subscriber.deliveries.first().first().crashDiagnostics;
    ASSERT_EQ(crashes.size(), 1);
    EXPECT_EQ(crashes.first().signal, SIGSEGV);
    // The sound record goes once delivered, and the damaged ones and the old partial one go
    // undelivered. The recent partial one stays, as its writer may still be at work.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("9999999999-3.part")});
}

TEST(PosixCrashDiagnostics, EntriesThatAreNotRecordFilesAreDiscardedWithoutWaitingOnThem)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("crashes"));
    crashInto(folder, "kill-segv");
    const QString sound = QDir(folder).filePath(QDir(folder).entryList(QDir::Files).first());
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.crash"));
    // A sound copy outside the folder: if the link to it were followed, a second crash would be
    // delivered.
    ASSERT_TRUE(QFile::copy(sound, elsewhere));
    const auto in = [&](const char* name) { return QFile::encodeName(QDir(folder).filePath(QLatin1String(name))); };
    const QByteArray outsideFifo = QFile::encodeName(dir.filePath(QStringLiteral("outside.fifo")));
    // Nothing that the handler writes: a FIFO (opening it waits for a writer), links to a FIFO, to a
    // device, to a record elsewhere and to themselves, and a folder.
    ASSERT_EQ(mkfifo(in("1-fifo.crash").constData(), 0600), 0);
    ASSERT_EQ(mkfifo(outsideFifo.constData(), 0600), 0);
    ASSERT_EQ(symlink(outsideFifo.constData(), in("2-fifo-link.crash").constData()), 0);
    ASSERT_EQ(symlink("/dev/zero", in("3-device-link.crash").constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(), in("4-record-link.crash").constData()), 0);
    // The link names itself, so opening it through the link fails instead of reaching a file.
    ASSERT_EQ(symlink(in("5-loop.crash").constData(), in("5-loop.crash").constData()), 0);
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("6-folder.crash")));

    RecordingSubscriber subscriber;
    {
        PosixCrashDiagnostics diagnostics(folder);
        diagnostics.addSubscriber(&subscriber);
        // Polls for up to 5 s instead of going straight to the end of the scope, where a delivery
        // stuck on a FIFO would hang the test for good.
        const QDeadlineTimer deadline(5000);
        while (!subscriber.delivered() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // This check must not return early, as the writers opened below are what frees a stuck
        // delivery. Opened with O_NONBLOCK, a FIFO that nobody reads fails at once, so the test
        // cannot get stuck itself.
        EXPECT_TRUE(subscriber.delivered()) << "the delivery waits on a FIFO";
        // Free a delivery stuck on a FIFO, so that the service can end.
        for (const QByteArray& fifo : {in("1-fifo.crash"), outsideFifo})
            if (const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
    }
    ASSERT_EQ(subscriber.deliveries.size(), 1);
    const QList<CrashDiagnostic> crashes = subscriber.deliveries.first().first().crashDiagnostics;
    ASSERT_EQ(crashes.size(), 1);
    EXPECT_EQ(crashes.first().signal, SIGSEGV);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.crash")}, QDir::Files).isEmpty());
    // Discarding a link removes the link and not the record it points to.
    EXPECT_TRUE(QFile::exists(elsewhere));
}

TEST(PosixCrashDiagnostics, ACrashFolderThatIsASymbolicLinkIsNotFollowed)
{
    QTemporaryDir dir;
    // Someone else's crash folder, holding reports of its own.
    const QString target = dir.filePath(QStringLiteral("system-crashes"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    writeFile(target + QStringLiteral("/1-someone.crash"), "{\"format\":1}");
    writeFile(target + QStringLiteral("/2-someone.part"), "half");
    const QByteArray past = QFile::encodeName(target + QStringLiteral("/2-someone.part"));
    const utimbuf old{::time(nullptr) - 3600, ::time(nullptr) - 3600};
    ASSERT_EQ(::utime(past.constData(), &old), 0);
    const auto untouched = [&] {
        EXPECT_EQ(QDir(target).entryList(QDir::Files),
                  (QStringList{QStringLiteral("1-someone.crash"), QStringLiteral("2-someone.part")}));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
    };

    // A link there when the handler is installed: no handler, nothing written.
    const QString linked = dir.filePath(QStringLiteral("linked"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linked).constData()), 0);
    const int refused = runHelper(linked, "null-write");
    ASSERT_TRUE(WIFEXITED(refused));
    EXPECT_EQ(WEXITSTATUS(refused), 3);
    untouched();

    // A link put there after the handler was installed: the crash leaves no record through it.
    const QString relinked = dir.filePath(QStringLiteral("relinked"));
    crashInto(relinked, QByteArray("relinked:" + QFile::encodeName(target)).constData());
    ASSERT_TRUE(QFileInfo(relinked).isSymLink());
    untouched();

    // Deliveries read nothing through a link and delete nothing behind it.
    for (const QString& folder : {linked, relinked}) {
        RecordingSubscriber subscriber;
        {
            PosixCrashDiagnostics diagnostics(folder);
            diagnostics.addSubscriber(&subscriber);
        }
        EXPECT_TRUE(subscriber.deliveries.isEmpty());
        untouched();
    }
}

// The crashes folder does not exist here, which counts as nothing to deliver: no call is made, not
// even one with an empty list.
TEST(PosixCrashDiagnostics, NothingToDeliverCallsNoSubscriber)
{
    QTemporaryDir dir;
    RecordingSubscriber subscriber;
    {
        PosixCrashDiagnostics diagnostics(dir.filePath(QStringLiteral("crashes")));
        diagnostics.addSubscriber(&subscriber);
    }
    EXPECT_TRUE(subscriber.deliveries.isEmpty());
}
