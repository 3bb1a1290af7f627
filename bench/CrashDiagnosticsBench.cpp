#include "Platform/Posix/ModuleMap.h"
#include "Platform/Posix/PosixCrashDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// What the start of a run after crashes costs the main thread: handing the earlier runs' records to the
// reporter (target: at most 5 ms), and taking the module map when the handler is installed.
namespace {
constexpr int kRecords = 20;

class DiscardingSubscriber final : public CrashDiagnostics::Subscriber {
public:
    void didReceive(const QList<DiagnosticPayload>&) override {}
};

// A real record: a child installs the handler and dies of SIGSEGV.
QByteArray crashRecord()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("crashes"));
    const pid_t child = fork();
    if (child == 0) {
        PosixCrashDiagnostics::installHandler(folder);
        ::raise(SIGSEGV);
        ::_exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const QStringList records = QDir(folder).entryList({QStringLiteral("*.crash")}, QDir::Files);
    if (records.isEmpty())
        return {};
    QFile file(QDir(folder).filePath(records.first()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_CrashDeliveryOnTheMainThread(benchmark::State& state)
{
    const QByteArray record = crashRecord();
    if (record.isEmpty()) {
        state.SkipWithError("no crash record was written");
        return;
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("crashes"));
    QDir().mkpath(folder);
    DiscardingSubscriber subscriber;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kRecords; ++i) {
            QFile file(QDir(folder).filePath(QStringLiteral("17000000%1-1.crash").arg(i, 2, 10, QLatin1Char('0'))));
            file.open(QIODevice::WriteOnly);
            file.write(record);
        }
        auto diagnostics = std::make_unique<PosixCrashDiagnostics>(folder);
        state.ResumeTiming();

        diagnostics->addSubscriber(&subscriber);

        state.PauseTiming();
        diagnostics.reset(); // waits for the worker
        state.ResumeTiming();
    }
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_CrashDeliveryOnTheMainThread)->Unit(benchmark::kMicrosecond);

void BM_CrashModuleMapAtInstall(benchmark::State& state)
{
    std::size_t modules = 0;
    for (auto _ : state)
        modules = ModuleMap::loaded().size();
    state.counters["modules"] = static_cast<double>(modules);
}
BENCHMARK(BM_CrashModuleMapAtInstall)->Unit(benchmark::kMicrosecond);
} // namespace
