#include "Core/Online/ImproveReporter.h"
#include "Core/Online/WebClient.h"
#include "Platform/UserDefaults.h"
#include "support/FakeWebService.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

// What recording a usage event costs the caller's (main) thread: filtering and serialising; the file work runs
// on the reporter's thread. Target: at most 20 µs per event. The local service never answers, so the first
// batch stays on its way and the reporter's thread only appends meanwhile.
namespace {
void BM_ImproveRecord(benchmark::State& state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.json"_s));
    FakeWebService service;
    service.setAnswer("/api/improve", FakeWebService::Answer::silent());
    WebClient client{ServiceOrigin(service.origin())};
    ImproveReporter reporter(client, defaults, dir.filePath(u"app"_s));
    const QVariantMap pasteResult{{u"outcome"_s, u"pasted"_s}, {u"kind"_s, u"text"_s},
                                  {u"plain"_s, false},         {u"copyOnly"_s, false},
                                  {u"trigger"_s, u"hotkey"_s}, {u"sourceApp"_s, u"org.gnome.TextEditor"_s},
                                  {u"latencyMs"_s, 112},       {u"ratio"_s, 0.25}};
    for (auto _ : state)
        reporter.record(u"paste.result"_s, pasteResult);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImproveRecord)->Iterations(20000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// A long property is cut to 256 user-perceived characters on the caller's thread.
void BM_ImproveRecordLongText(benchmark::State& state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"defaults.json"_s));
    FakeWebService service;
    service.setAnswer("/api/improve", FakeWebService::Answer::silent());
    WebClient client{ServiceOrigin(service.origin())};
    ImproveReporter reporter(client, defaults, dir.filePath(u"app"_s));
    const QVariantMap props{{u"reason"_s, QString(2000, u'é')}, {u"count"_s, 3}};
    for (auto _ : state)
        reporter.record(u"capture.skipped"_s, props);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImproveRecordLongText)->Iterations(20000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
} // namespace
