/*
 * Checks that one LocalizedDates object follows its L10n when the language changes, for a relative
 * age and for a medium date with time. Both texts are made from a fixed instant and a fixed time
 * zone, so neither the clock nor the machine's zone affects them.
 */
#include "Support/LocalizedDates.h"

#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
#include "Support/L10n.h"
#include "support/TempHome.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// An hour in the evening separates the clock styles: English shows 11:20 PM, German and Japanese
// 23:20.
const QDateTime reference(QDate(2026, 12, 18), QTime(23, 20), Qt::UTC);

class LocalizedDatesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        FrameworkLanguage::setCode(std::nullopt);
        QLocale::setDefault(QLocale::system());
    }

    // Each of these members is built from the one before it, so their order must stay; destruction
    // then runs the other way round.
    TempHome home;
    UserDefaults defaults{home.configHome() + QStringLiteral("/defaults.json")};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    LocalizedDates dates{l10n, QByteArrayLiteral("UTC")};
};

} // namespace

TEST_F(LocalizedDatesTest, TheNextTextsAfterALanguageSwitchComeInTheNewLanguage)
{
    struct Step {
        const char* code;
        const char* age;  // five minutes before the reference
        const char* date; // the reference
    };
    const Step steps[] = {
        {"en", "5 min. ago", "Dec 18, 2026, 11:20\u202FPM"},
        {"de", "vor 5 Min.", "18.12.2026, 23:20"},
        {"ja", "5 分前", "2026/12/18 23:20"},
        {"en", "5 min. ago", "Dec 18, 2026, 11:20\u202FPM"},
    };
    for (const Step& step : steps) {
        l10n.apply(QString::fromUtf8(step.code));
        EXPECT_EQ(dates.relative(reference.addSecs(-300), reference), QString::fromUtf8(step.age)) << step.code;
        EXPECT_EQ(dates.mediumDateTime(reference), QString::fromUtf8(step.date)) << step.code;
    }
}
