/*
 * Holds each translation table to the English one, which sets the keys, their order and their
 * placeholders. English is pinned first: the number of keys per area and how a key is spelled. The
 * EveryTable tests then run once per language and compare its entry list and lookup table with the
 * English ones. Last come exact texts, raw or filled in through Placeholders::fill, which catch
 * wrong wording that the structural checks let through.
 */
#include "Support/LocalizationTables.h"

#include "Support/Placeholders.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

// Lets failures name the language rather than its bytes.
void PrintTo(AppLanguage language, std::ostream* os)
{
    *os << AppLanguages::toString(language).toStdString();
}

namespace {

// No length is passed, so a key has to be UTF-16 ending in a zero.
QString keyOf(const Strings::Entry& entry)
{
    return QString::fromUtf16(entry.key);
}

// Every "%" sequence of a text, in order; "%%" is left out, anything else that is no placeholder is kept
// so that a stray "%s" or a lone "%" shows up as a difference from English.
QStringList percentSequences(const QString& text)
{
    // The order of the alternatives matters: "%%" is taken as a pair first, so "%%d" gives no
    // "%d". "%1$d" is taken whole, where the last alternative would stop at "%1"; that one picks
    // up what is left, even a "%" at the very end.
    static const QRegularExpression sequence(QStringLiteral("%(%|[0-9]+\\$[d@]|[d@]|.?)"));
    QStringList found;
    for (auto it = sequence.globalMatch(text); it.hasNext();) {
        const QString match = it.next().captured(0);
        if (match != u"%%")
            found.append(match);
    }
    // Sorting lets a translation move its placeholders: "%2$@ %1$d" and "%1$d %2$@" give the same
    // list. What is compared is which sequences occur and how often, not where.
    found.sort();
    return found;
}

std::string nameOf(AppLanguage language)
{
    return AppLanguages::toString(language).toStdString();
}

class EveryTable : public ::testing::TestWithParam<AppLanguage> {};

std::string paramName(const ::testing::TestParamInfo<AppLanguage>& info)
{
    std::string name = nameOf(info.param);
    // GoogleTest accepts only letters, digits and underscores in a parameter name, so a code like
    // "pt-BR" has to become "ptBR".
    std::erase(name, '-');
    return name;
}

} // namespace

TEST(LocalizationTables, EnglishHoldsTheKeysOfEveryArea)
{
    // The maps must match in areas and counts, so an area not listed here fails too. A new key
    // needs its area's number raised here and the total below.
    const std::map<QString, int> expected = {
        {QStringLiteral("quenby"), 2},  {QStringLiteral("menu"), 9},    {QStringLiteral("settings"), 1},
        {QStringLiteral("tab"), 6},     {QStringLiteral("sub"), 6},     {QStringLiteral("common"), 7},
        {QStringLiteral("acct"), 8},    {QStringLiteral("gen"), 12},    {QStringLiteral("priv"), 16},
        {QStringLiteral("perm"), 4},    {QStringLiteral("hist"), 23},   {QStringLiteral("clear"), 4},
        {QStringLiteral("palette"), 6}, {QStringLiteral("filter"), 7},  {QStringLiteral("hint"), 6},
        {QStringLiteral("toast"), 2},   {QStringLiteral("preview"), 2}, {QStringLiteral("about"), 2},
        {QStringLiteral("onb"), 18},
    };
    static const QRegularExpression keyForm(QStringLiteral("^[a-z]+\\.[a-z][A-Za-z]*$"));
    std::map<QString, int> counted;
    for (const Strings::Entry& entry : LocalizationTables::entries(AppLanguage::en)) {
        const QString key = keyOf(entry);
        // The underscore does not fit keyForm, so this key skips the spelling check; it still
        // counts towards "menu".
        if (key != u"menu.check_updates") {
            EXPECT_TRUE(keyForm.match(key).hasMatch()) << key.toStdString();
        }
        // The area is the part before the first dot: "hist.limitFmt" adds one to "hist". A key
        // without a dot would count as an area of its own and fail the comparison.
        ++counted[key.section(u'.', 0, 0)];
    }
    EXPECT_EQ(counted, expected);
    // 141 is the sum of the counts above. The loop counts entries, this counts keys in the lookup
    // table, so a repeated key that collapses into one shows here.
    EXPECT_EQ(LocalizationTables::table(AppLanguage::en).size(), 141);
}

TEST(LocalizationTables, KeysBuiltAtRunTimeExist)
{
    const LocalizationTables::Table& en = LocalizationTables::table(AppLanguage::en);
    // Each name is needed under both prefixes. The six names here and the seven kinds below equal
    // the counts pinned for "tab", "sub" and "filter", so those areas hold nothing else.
    for (const char* tab : {"general", "history", "privacy", "permissions", "account", "about"}) {
        EXPECT_TRUE(en.contains(QStringLiteral("tab.") + QLatin1String(tab))) << tab;
        EXPECT_TRUE(en.contains(QStringLiteral("sub.") + QLatin1String(tab))) << tab;
    }
    for (const char* kind : {"text", "image", "link", "file", "color", "all", "pinned"})
        EXPECT_TRUE(en.contains(QStringLiteral("filter.") + QLatin1String(kind))) << kind;
}

TEST(LocalizationTables, OneTablePerLanguageAndCodeLookup)
{
    for (const AppLanguage language : AppLanguages::allCases()) {
        // Compares addresses: a lookup by code must give the very table that the enum gives, not
        // an equal copy.
        EXPECT_EQ(LocalizationTables::table(AppLanguages::toString(language)), &LocalizationTables::table(language));
    }
    // A bare language code does not fall back to a regional table such as ptBR's. An unknown or
    // empty code gives null, which a caller has to check.
    EXPECT_EQ(LocalizationTables::table(QStringLiteral("pt")), nullptr);
    EXPECT_EQ(LocalizationTables::table(QString()), nullptr);
}

TEST_P(EveryTable, FollowsTheEnglishKeysInOrderWithoutDuplicates)
{
    const auto english = LocalizationTables::entries(AppLanguage::en);
    const auto list = LocalizationTables::entries(GetParam());
    // Stops on a different length, because the loop indexes the English list with this list's
    // positions.
    ASSERT_EQ(list.size(), english.size());
    QSet<QString> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(keyOf(list[i]), keyOf(english[i])) << "position " << i;
        EXPECT_FALSE(seen.contains(keyOf(list[i]))) << keyOf(list[i]).toStdString();
        seen.insert(keyOf(list[i]));
    }
    EXPECT_EQ(LocalizationTables::table(GetParam()).size(), qsizetype(english.size()));
}

TEST_P(EveryTable, TextsKeepPlaceholdersProductNameAndLineBreaks)
{
    const LocalizationTables::Table& english = LocalizationTables::table(AppLanguage::en);
    const LocalizationTables::Table& table = LocalizationTables::table(GetParam());
    for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
        const QString& key = it.key();
        // A key missing from the table comes back as an empty string, which the first check below
        // reports.
        const QString text = table.value(key);
        const std::string where = nameOf(GetParam()) + " " + key.toStdString();
        EXPECT_FALSE(text.trimmed().isEmpty()) << where;
        EXPECT_EQ(percentSequences(text), percentSequences(it.value())) << where;
        for (const QString& name : {QStringLiteral("Tovanelle"), QStringLiteral("Quenbyhurst")}) {
            if (it.value().contains(name)) {
                EXPECT_TRUE(text.contains(name)) << where << " lacks " << name.toStdString();
            }
        }
        EXPECT_EQ(text.count(u'\n'), it.value().count(u'\n')) << where;
        // A backslash means that an escape such as \n was stored as two characters instead of a
        // line break.
        EXPECT_FALSE(text.contains(u'\\')) << where;
    }
}

TEST_P(EveryTable, VersionFollowsTheWord)
{
    const QString filled = Placeholders::fill(
        LocalizationTables::table(GetParam()).value(QStringLiteral("about.version")), QStringLiteral("2.1"));
    EXPECT_TRUE(filled.endsWith(QStringLiteral(" 2.1"))) << filled.toStdString();
    // " 2.1" alone has four characters, so a longer text proves that something stands before the
    // number.
    EXPECT_GT(filled.size(), 4);
}

// The languages come from allCases(), so one added there gets these tests by itself. English is
// compared with itself, but its duplicate, empty-text and backslash checks still count.
INSTANTIATE_TEST_SUITE_P(Languages, EveryTable, ::testing::ValuesIn(AppLanguages::allCases()), paramName);

TEST(LocalizationTables, FilledTextsReadAsInTheLanguage)
{
    struct Case {
        AppLanguage language;
        const char* key;
        QString argument;
        const char* expected;
    };
    const Case cases[] = {
        {AppLanguage::en, "hist.limitFmt", QStringLiteral("500"), "500 items"},
        {AppLanguage::ja, "hist.limitFmt", QStringLiteral("500"), "500 件"},
        {AppLanguage::en, "about.version", QStringLiteral("2.1"), "Version 2.1"},
        {AppLanguage::ja, "about.version", QStringLiteral("2.1"), "バージョン 2.1"},
        {AppLanguage::ru, "hist.retentionFmtDays", QStringLiteral("30"), "30 дней"},
        {AppLanguage::tr, "menu.open", QString(), "Tovanelle’i aç"},
        {AppLanguage::ptBR, "menu.open", QString(), "Abrir o Tovanelle"},
    };
    for (const Case& c : cases) {
        const QString text = LocalizationTables::table(c.language).value(QLatin1String(c.key));
        EXPECT_EQ(Placeholders::fill(text, c.argument), QString::fromUtf8(c.expected))
            << nameOf(c.language) << " " << c.key;
    }
    EXPECT_EQ(LocalizationTables::table(AppLanguage::en).value(QStringLiteral("palette.emptyBody")),
              QStringLiteral("Copy something and it will appear here.\nOpen this window anytime with ⌘⇧V."));
}

TEST(LocalizationTables, SampleRowsAreKeptExactly)
{
    struct Row {
        AppLanguage language;
        const char* limit;
        const char* day;
        const char* days;
        const char* version;
        const char* open;
    };
    const Row rows[] = {
        {AppLanguage::en, "%d items", "%d day", "%d days", "Version %@", "Open Tovanelle"},
        {AppLanguage::ja, "%d 件", "%d 日", "%d 日", "バージョン %@", "Tovanelle を開く"},
        {AppLanguage::ko, "%d개", "%d일", "%d일", "버전 %@", "Tovanelle 열기"},
        {AppLanguage::zhHans, "%d 项", "%d 天", "%d 天", "版本 %@", "打开 Tovanelle"},
        {AppLanguage::zhHant, "%d 項", "%d 天", "%d 天", "版本 %@", "打開 Tovanelle"},
        {AppLanguage::de, "%d Einträge", "%d Tag", "%d Tage", "Version %@", "Tovanelle öffnen"},
        {AppLanguage::fr, "%d éléments", "%d jour", "%d jours", "Version %@", "Ouvrir Tovanelle"},
        {AppLanguage::es, "%d elementos", "%d día", "%d días", "Versión %@", "Abrir Tovanelle"},
        {AppLanguage::ptBR, "%d itens", "%d dia", "%d dias", "Versão %@", "Abrir o Tovanelle"},
        {AppLanguage::ru, "%d элементов", "%d день", "%d дней", "Версия %@", "Открыть Tovanelle"},
        {AppLanguage::it, "%d elementi", "%d giorno", "%d giorni", "Versione %@", "Apri Tovanelle"},
        {AppLanguage::nl, "%d items", "%d dag", "%d dagen", "Versie %@", "Tovanelle openen"},
        {AppLanguage::pl, "%d elementów", "%d dzień", "%d dni", "Wersja %@", "Otwórz Tovanelle"},
        {AppLanguage::tr, "%d öge", "%d gün", "%d gün", "Sürüm %@", "Tovanelle’i aç"},
    };
    // One row per language: a fifteenth language fails here until it has its row.
    ASSERT_EQ(std::size(rows), AppLanguages::allCases().size());
    for (const Row& row : rows) {
        const LocalizationTables::Table& table = LocalizationTables::table(row.language);
        const std::pair<const char*, const char*> texts[] = {{"hist.limitFmt", row.limit},
                                                             {"hist.retentionFmtDay", row.day},
                                                             {"hist.retentionFmtDays", row.days},
                                                             {"about.version", row.version},
                                                             {"menu.open", row.open}};
        // The placeholders stay unfilled and the texts are compared as UTF-8 bytes, so a changed
        // space or apostrophe fails as well.
        for (const auto& [key, text] : texts)
            EXPECT_EQ(table.value(QLatin1String(key)).toStdString(), text) << nameOf(row.language) << " " << key;
    }
}
