#include "Support/DateFormatting.h"

#include <benchmark/benchmark.h>

#include <vector>

// Ages and dates of rows spread over a year and a half, as the palette writes them: from the tables for an
// interface language, and from ICU for a code outside them ("en-US"), in a zone with daylight saving time.
namespace {

std::vector<QDateTime> rowDates(const QDateTime& now)
{
    std::vector<QDateTime> dates;
    for (qint64 seconds = 7; seconds < 50'000'000; seconds = seconds * 5 / 4 + 3)
        dates.push_back(now.addSecs(-seconds));
    return dates;
}

void relativeAges(benchmark::State& state, const char* language)
{
    const DateFormatting formatting(QString::fromUtf8(language), "Europe/Berlin");
    const QDateTime now(QDate(2026, 12, 18), QTime(23, 20), Qt::UTC);
    const std::vector<QDateTime> dates = rowDates(now);
    for (auto _ : state) {
        for (const QDateTime& date : dates)
            benchmark::DoNotOptimize(formatting.relative(date, now));
    }
    state.SetItemsProcessed(state.iterations() * qint64(dates.size()));
}

void mediumDates(benchmark::State& state, const char* language)
{
    const DateFormatting formatting(QString::fromUtf8(language), "Europe/Berlin");
    const std::vector<QDateTime> dates = rowDates(QDateTime(QDate(2026, 12, 18), QTime(23, 20), Qt::UTC));
    for (auto _ : state) {
        for (const QDateTime& date : dates)
            benchmark::DoNotOptimize(formatting.mediumDateTime(date));
    }
    state.SetItemsProcessed(state.iterations() * qint64(dates.size()));
}

} // namespace

BENCHMARK_CAPTURE(relativeAges, tables, "en");
BENCHMARK_CAPTURE(relativeAges, icu, "en-US");
BENCHMARK_CAPTURE(mediumDates, tables, "en");
BENCHMARK_CAPTURE(mediumDates, icu, "en-US");
