/*
 * Measures whether formatting dates draws ICU into memory, by running a probe program once per
 * language and zone and reading its figures from before and after the work. A fresh process for
 * each run keeps ICU use by one combination out of the figures of the next. One test demands no
 * growth, the other demands growth.
 */
#include "Support/AppLanguage.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The figures stay at -1 when the probe fails, which the tests catch by requiring a value above 0
// first.
struct Probe {
    long icuBeforeKb = -1;
    long icuAfterKb = -1;
    QStringList texts;
};

Probe probe(const QString& language, const QString& zone)
{
    QProcess process;
    process.start(QStringLiteral(TOVANELLE_TEST_DATE_PROBE), {language, zone});
    Probe result;
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return result;
    // The first line has the form "icu <before> <after>" and the remaining lines are the texts.
    // Empty parts are skipped so that the final newline adds no extra text.
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList icu = lines.isEmpty() ? QStringList() : lines.takeFirst().split(u' ');
    if (icu.size() == 3 && icu[0] == u"icu") {
        result.icuBeforeKb = icu[1].toLong();
        result.icuAfterKb = icu[2].toLong();
    }
    result.texts = lines;
    return result;
}

} // namespace

TEST(DateFormattingWithoutIcu, InterfaceLanguagesBringNoPageOfIcuIn)
{
    for (const AppLanguage language : AppLanguages::allCases()) {
        for (const QString& zone : {QStringLiteral("UTC"), QStringLiteral("America/Sao_Paulo"), QString()}) {
            const QString code = AppLanguages::toString(language);
            const Probe run = probe(code, zone);
            // Without this check a failed probe would pass the next line, because -1 <= -1 holds.
            ASSERT_GT(run.icuBeforeKb, 0) << code.toStdString() << " " << zone.toStdString();
            EXPECT_LE(run.icuAfterKb, run.icuBeforeKb) << code.toStdString() << " " << zone.toStdString();
            EXPECT_EQ(run.texts.size(), 12);
            EXPECT_FALSE(run.texts.contains(QString())) << run.texts.join(u'|').toStdString();
        }
    }
}

// The measure itself: what the tables do not answer goes to ICU, and that shows.
TEST(DateFormattingWithoutIcu, OtherLanguagesAndUnknownZonesUseIcu)
{
    const struct {
        const char* language;
        const char* zone;
    } cases[] = {{"sv", "UTC"}, {"en-GB", "UTC"}, {"de", "Mars/Olympus_Mons"}};
    for (const auto& c : cases) {
        const Probe run = probe(QString::fromUtf8(c.language), QString::fromUtf8(c.zone));
        ASSERT_GT(run.icuBeforeKb, 0) << c.language;
        EXPECT_GT(run.icuAfterKb, run.icuBeforeKb) << c.language << " " << c.zone;
        EXPECT_FALSE(run.texts.contains(QString())) << run.texts.join(u'|').toStdString();
    }
}
