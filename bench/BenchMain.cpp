/*
 * Runs the registered benchmarks inside one QApplication; the scheduler and the test services are
 * set up beforehand because benchmark bodies use Scheduler::main() and event loops.
 */
#include "Platform/Posix/HeapPolicy.h"
#include "Platform/Qt/TimerScheduler.h"
#include "support/TestServices.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    // As the application runs.
    HeapPolicy::giveBackLargeBlocks();
    QApplication app(argc, argv);
    TimerScheduler scheduler;
    Scheduler::setMain(&scheduler);
    TestServices::install();
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
