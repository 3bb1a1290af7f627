/*
 * Makes a helper program crash in several ways and checks both how it died and the record its
 * signal handler left behind. The record is compared with facts obtained independently: the wait
 * status, the helper's build ID from readelf and a symbol range from nm. The same bytes then go
 * through CrashRecord::parse, whose call-stack tree must hold the recorded frames in the same
 * order.
 */
#include "Platform/Posix/CrashRecord.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

namespace {
// Path of the helper program, supplied as a macro by the build.
const QString kHelper = QStringLiteral(TOVANELLE_CRASH_HELPER);

// Returns the raw wait status, to be read with the W... macros, or -1 when the helper could not be
// started. The -1 counts as neither an exit nor a death by signal, so the test's first assertion
// stops there.
int runHelper(const QString& folder, const char* mode)
{
    // The byte arrays own the characters that argv points to and must live until the spawn has
    // returned.
    const QByteArray program = QFile::encodeName(kHelper);
    const QByteArray dir = QFile::encodeName(folder);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(dir.constData()), const_cast<char*>(mode),
                    nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// A tool that cannot run gives an empty string, which then fails in the caller's checks.
QString toolOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString helperBuildId()
{
    const QRegularExpression line(QStringLiteral("Build ID: ([0-9a-f]+)"));
    return line.match(toolOutput(QStringLiteral("readelf"), {QStringLiteral("-n"), kHelper})).captured(1);
}

// [start, end) of a function of the helper, relative to its load address.
std::pair<quint64, quint64> helperSymbol(const QString& name)
{
    // nm -S prints address, size, type and name, and the multiline option lets the anchors match
    // at each line. An address of 1200 and a size of 40, both hexadecimal, give the range 0x1200
    // to 0x1240. Without a match both ends are 0, an empty range that no offset can satisfy.
    const QRegularExpression line(QStringLiteral("^([0-9a-f]+) ([0-9a-f]+) [Tt] ") + name + QStringLiteral("$"),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(toolOutput(QStringLiteral("nm"), {QStringLiteral("-S"), kHelper}));
    const quint64 start = match.captured(1).toULongLong(nullptr, 16);
    return {start, start + match.captured(2).toULongLong(nullptr, 16)};
}

struct Crash {
    // Passed to the helper as its second argument to choose the way it crashes.
    const char* mode;
    int signal;
    const char* name;
    const char* topBinary; // where the interrupted instruction lies, when the case knows
};

class CrashSignalHandler : public ::testing::TestWithParam<Crash> {};
} // namespace

TEST_P(CrashSignalHandler, TheProcessDiesOfItsSignalAndLeavesARecordOfItsFrames)
{
    const Crash crash = GetParam();
    QTemporaryDir dir;
    // Only the path is formed here; the folder does not exist until the helper's side creates it.
    const QString folder = dir.filePath(QStringLiteral("crashes"));

    const int status = runHelper(folder, crash.mode);
    // The handler must let the signal end the process after writing: a normal exit would hide the
    // crash from the parent.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                                     << " (70: the handler allocated)";
    EXPECT_EQ(WTERMSIG(status), crash.signal);

    const QStringList records = QDir(folder).entryList(QDir::Files);
    // One crash leaves exactly one file, so no partial or temporary file may remain beside it.
    ASSERT_EQ(records.size(), 1) << records.join(u' ').toStdString();
    ASSERT_TRUE(records.first().endsWith(QStringLiteral(".crash")));
    QFile file(QDir(folder).filePath(records.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QJsonObject record = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(record.value(QLatin1String("signal")).toInt(), crash.signal);
    EXPECT_FALSE(record.value(QLatin1String("osVersion")).toString().isEmpty());
    EXPECT_FALSE(record.value(QLatin1String("arch")).toString().isEmpty());

    const QJsonArray frames = record.value(QLatin1String("frames")).toArray();
    ASSERT_FALSE(frames.isEmpty());
    // Read from the helper's file on disk, so a match shows that the recorded frames can be
    // assigned to this exact build.
    const QString buildId = helperBuildId();
    ASSERT_FALSE(buildId.isEmpty());
    int inHelper = 0;
    for (const QJsonValue& value : frames) {
        const QJsonObject frame = value.toObject();
        // Every frame of this process lies in an object it had loaded when the handler was installed.
        ASSERT_TRUE(frame.contains(QLatin1String("binaryName"))) << bytes.toStdString();
        EXPECT_FALSE(frame.value(QLatin1String("buildID")).toString().isEmpty()) << bytes.toStdString();
        if (frame.value(QLatin1String("binaryName")).toString() == QFileInfo(kHelper).fileName()) {
            EXPECT_EQ(frame.value(QLatin1String("buildID")).toString(), buildId);
            ++inHelper;
        }
    }
    EXPECT_GE(inHelper, 1) << bytes.toStdString(); // main() at least

    const QJsonObject top = frames.first().toObject();
    if (crash.topBinary) {
        EXPECT_EQ(top.value(QLatin1String("binaryName")).toString(), QString::fromLatin1(crash.topBinary));
    }
    if (std::string(crash.mode) == "null-write") {
        // The first frame is the faulting instruction itself, at its offset in the helper's file.
        const auto [start, end] = helperSymbol(QStringLiteral("crashByNullWrite"));
        // JSON numbers are doubles, which represent whole numbers exactly up to 2^53, far beyond
        // an offset in this file.
        const auto offset = static_cast<quint64>(top.value(QLatin1String("offset")).toDouble());
        EXPECT_GE(offset, start);
        EXPECT_LT(offset, end);
    }

    const std::optional<CrashDiagnostic> diagnostic = CrashRecord::parse(bytes);
    ASSERT_TRUE(diagnostic);
    EXPECT_EQ(diagnostic->signal, crash.signal);
    // The record holds the signal as a number, and the parser has to turn it into the name.
    EXPECT_EQ(diagnostic->terminationReason, QString::fromLatin1(crash.name));
    // The call-stack tree holds the same frames, the interrupted one at the root, each caller below.
    const QJsonObject tree = QJsonDocument::fromJson(diagnostic->callStackTree).object();
    // Each step of the loop goes one caller down. With three frames it visits the root, its
    // subframe and the one below, and the level after that must be empty.
    QJsonArray level = tree.value(QLatin1String("callStacks"))[0][QLatin1String("callStackRootFrames")].toArray();
    for (const QJsonValue& value : frames) {
        // Has to be fatal, because first() on an empty array is not allowed.
        ASSERT_EQ(level.size(), 1);
        const QJsonObject node = level.first().toObject();
        for (const char* key : {"address", "binaryName", "buildID", "offset"})
            EXPECT_EQ(node.value(QLatin1String(key)), value.toObject().value(QLatin1String(key))) << key;
        level = node.value(QLatin1String("subFrames")).toArray();
    }
    EXPECT_TRUE(level.isEmpty());
}

// Where the top binary is nullptr, the case makes no claim about where the interrupted instruction
// lies.
INSTANTIATE_TEST_SUITE_P(Crashes, CrashSignalHandler,
                         ::testing::Values(Crash{"null-write", SIGSEGV, "SIGSEGV", "tovanelle_crash_helper"},
                                           Crash{"kill-segv", SIGSEGV, "SIGSEGV", nullptr},
                                           Crash{"abort", SIGABRT, "SIGABRT", nullptr},
                                           Crash{"late-library", SIGSEGV, "SIGSEGV", "liblzma.so.5"}),
                         [](const auto& param) {
                             std::string name = param.param.mode;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "null-write" becomes "nullwrite".
                             std::erase(name, '-');
                             return name;
                         });
