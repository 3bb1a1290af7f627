/*
 * Checks how a default interface language is chosen from a user's ordered identifiers, and how
 * languages convert to and from their codes. The two directions differ in strictness:
 * systemDefault() accepts regional and loosely written identifiers such as "pt-PT" or "JA-jp",
 * while fromString() takes nothing but an exact code. The parameterised cases cover the first, the
 * plain tests the second.
 */
#include "Support/AppLanguage.h"

#include <gtest/gtest.h>

namespace {

// Skipping empty parts turns "" into an empty list, the case of no preference at all, instead of a
// list holding one empty identifier.
QStringList split(const char* identifiers)
{
    return QString::fromUtf8(identifiers).split(u' ', Qt::SkipEmptyParts);
}

struct PreferredCase {
    const char* preferred; // space-separated, most preferred first
    AppLanguage expected;
};

class SystemDefault : public ::testing::TestWithParam<PreferredCase> {};

} // namespace

TEST_P(SystemDefault, FirstCoveredIdentifierDecides)
{
    EXPECT_EQ(AppLanguages::systemDefault(split(GetParam().preferred)), GetParam().expected) << GetParam().preferred;
}

// In "sv-SE de-DE en-US" Swedish is not covered, so de-DE decides and en-US is not reached.
// "sv-SE" alone runs out of candidates and falls back to English, as do "C" and the empty list.
INSTANTIATE_TEST_SUITE_P(
    Languages, SystemDefault,
    ::testing::Values(PreferredCase{"sv-SE de-DE en-US", AppLanguage::de}, PreferredCase{"sv-SE", AppLanguage::en},
                      PreferredCase{"en-GB ja-JP", AppLanguage::en}, PreferredCase{"", AppLanguage::en},
                      PreferredCase{"C", AppLanguage::en}, PreferredCase{"zh-Hant-TW", AppLanguage::zhHant},
                      PreferredCase{"zh-TW", AppLanguage::zhHant}, PreferredCase{"zh-HK", AppLanguage::zhHant},
                      PreferredCase{"zh-MO", AppLanguage::zhHant}, PreferredCase{"zh_TW", AppLanguage::zhHant},
                      PreferredCase{"zh-Hans-CN", AppLanguage::zhHans}, PreferredCase{"zh-CN", AppLanguage::zhHans},
                      PreferredCase{"zh", AppLanguage::zhHans},
                      // The region test looks anywhere in the identifier.
                      PreferredCase{"zh-Hans-MO", AppLanguage::zhHant}, PreferredCase{"pt-PT", AppLanguage::ptBR},
                      PreferredCase{"pt", AppLanguage::ptBR}, PreferredCase{"de-CH", AppLanguage::de},
                      PreferredCase{"es-419", AppLanguage::es}, PreferredCase{"JA-jp", AppLanguage::ja},
                      PreferredCase{"ko-KR", AppLanguage::ko}, PreferredCase{"fr-CA", AppLanguage::fr},
                      PreferredCase{"ru-RU", AppLanguage::ru}, PreferredCase{"it-IT", AppLanguage::it},
                      PreferredCase{"nl-BE", AppLanguage::nl}, PreferredCase{"pl-PL", AppLanguage::pl},
                      PreferredCase{"tr-TR", AppLanguage::tr}, PreferredCase{"uk-UA ar nb-NO it", AppLanguage::it}));

TEST(AppLanguage, CodesRoundTripInListOrder)
{
    // The order is part of the check: codes[i] must belong to allCases()[i], so a language added
    // or moved there has to be added or moved here.
    const char* codes[] = {"en", "ja",    "ko", "zh-Hans", "zh-Hant", "de", "fr",
                           "es", "pt-BR", "ru", "it",      "nl",      "pl", "tr"};
    const auto& all = AppLanguages::allCases();
    // Stops the test on a length mismatch, since the loop would otherwise index past the end of
    // codes.
    ASSERT_EQ(all.size(), std::size(codes));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(AppLanguages::toString(all[i]), QString::fromUtf8(codes[i]));
        EXPECT_EQ(AppLanguages::fromString(QString::fromUtf8(codes[i])), all[i]);
    }
    EXPECT_EQ(AppLanguages::displayName(AppLanguage::zhHant), QStringLiteral("繁體中文"));
    EXPECT_EQ(AppLanguages::displayName(AppLanguage::ptBR), QStringLiteral("Português (Brasil)"));
}

TEST(AppLanguage, OnlyAnExactWholeCodeNamesALanguage)
{
    // Near misses: wrong case, a bare language whose code needs a script or region, an underscore,
    // an extra region, and surrounding spaces.
    for (const char* code : {"", "EN", "pt", "zh", "zh-hans", "pt_BR", "en-US", " de", "de "})
        EXPECT_FALSE(AppLanguages::fromString(QString::fromUtf8(code)).has_value()) << code;
}
