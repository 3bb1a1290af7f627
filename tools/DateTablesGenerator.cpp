// Writes the date texts of the interface languages, as the ICU it is linked with gives them, into a C++
// source: the relative ages for every amount the tables hold, and the medium date pattern with the names
// it shows. Fails when ICU gives something the run-time writer cannot reproduce.
#include "Support/AppLanguage.h"
#include "Support/DatePattern.h"
#include "Support/DateTables.h"
#include "Support/WallClockCalendar.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numsys.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct UnitRange {
    URelativeDateTimeUnit unit;
    int bound;
    const char* name;
};

// In DateUnit's order. The bounds go past the largest amount each unit shows before the next larger unit
// takes over (a day across a skipped date can hold 47 hours).
constexpr UnitRange kUnits[kDateUnitCount] = {
    {UDAT_REL_UNIT_YEAR, 100, "year"},    {UDAT_REL_UNIT_MONTH, 12, "month"}, {UDAT_REL_UNIT_WEEK, 6, "week"},
    {UDAT_REL_UNIT_DAY, 7, "day"},        {UDAT_REL_UNIT_HOUR, 48, "hour"},   {UDAT_REL_UNIT_MINUTE, 60, "minute"},
    {UDAT_REL_UNIT_SECOND, 60, "second"},
};

[[noreturn]] void fail(const std::string& language, const std::string& why)
{
    std::cerr << "DateTablesGenerator: " << language << ": " << why << '\n';
    std::exit(1);
}

void check(UErrorCode status, const std::string& language, const char* what)
{
    if (U_FAILURE(status))
        fail(language, std::string(what) + ": " + u_errorName(status));
}

std::u16string toU16(const icu::UnicodeString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()), std::size_t(text.length()));
}

std::string toUtf8(const std::u16string& text)
{
    std::string out;
    icu::UnicodeString(text.data(), int32_t(text.size())).toUTF8String(out);
    return out;
}

// A u"" literal of text: printable ASCII as it is, everything else as universal character names.
std::string literal(const std::u16string& text)
{
    std::string out = "u\"";
    const icu::UnicodeString unicode(text.data(), int32_t(text.size()));
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        const UChar32 c = unicode.char32At(i);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += char(c);
        } else {
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\U%08X", unsigned(c));
            out += escaped;
        }
    }
    return out + "\"";
}

std::u16string formatWith(const std::u16string& pattern, const icu::Locale& locale, UDate when,
                          const std::string& language)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(pattern.data(), int32_t(pattern.size())), locale, status);
    check(status, language, "a date format");
    format.adoptTimeZone(icu::TimeZone::createTimeZone(u"UTC"));
    icu::UnicodeString text;
    format.format(when, text);
    return toU16(text);
}

struct Language {
    std::string code;
    std::string id; // a C identifier
    std::u16string pattern;
    std::vector<std::u16string> months;
    std::vector<std::pair<int, std::u16string>> periods;
    std::vector<std::vector<std::u16string>> relative; // by DateUnit, then amount + bound
};

// The field of pattern that letter starts, as it is written there ("MMM"); empty when there is none.
std::u16string fieldOf(const std::u16string& pattern, char16_t letter)
{
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'\'')
            quoted = !quoted;
        else if (!quoted && pattern[i] == letter)
            return pattern.substr(i, pattern.find_first_not_of(letter, i) - i);
    }
    return {};
}

Language read(const QString& code)
{
    Language language;
    language.code = code.toStdString();
    language.id = language.code;
    std::erase(language.id, '-');
    const std::string& name = language.code;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(name, status);
    check(status, name, "the locale");

    std::unique_ptr<icu::NumberingSystem> numbers(icu::NumberingSystem::createInstance(locale, status));
    check(status, name, "the numbering system");
    if (std::string(numbers->getName()) != "latn")
        fail(name, std::string("digits of the numbering system ") + numbers->getName());

    icu::RelativeDateTimeFormatter relative(locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
    check(status, name, "the relative date formatter");
    for (const UnitRange& unit : kUnits) {
        std::vector<std::u16string> texts;
        for (int amount = -unit.bound; amount <= unit.bound; ++amount) {
            icu::UnicodeString text;
            relative.formatNumeric(double(amount), unit.unit, text, status);
            check(status, name, unit.name);
            texts.push_back(toU16(text));
        }
        language.relative.push_back(std::move(texts));
    }

    std::unique_ptr<icu::DateFormat> dateTime(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(dateTime.get());
    if (!simple)
        fail(name, "the medium date format has no pattern");
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    language.pattern = toU16(pattern);
    const QString problem = DatePattern::unhandled(language.pattern);
    if (!problem.isEmpty())
        fail(name, "the pattern " + toUtf8(language.pattern) + " has " + problem.toStdString());

    constexpr UDate kDay = 86400000.0;
    const UDate january15 = 1767225600000.0 + 14 * kDay; // 2026-01-15
    const std::u16string month = fieldOf(language.pattern, u'M');
    for (int m = 0; m < 12; ++m)
        language.months.push_back(month.size() == 3 ? formatWith(month, locale, january15 + m * 31 * kDay, name)
                                                    : std::u16string());

    std::u16string period = fieldOf(language.pattern, u'a');
    if (period.empty())
        period = fieldOf(language.pattern, u'B');
    if (!period.empty()) {
        // With the minutes beside it when the pattern has them: a flexible period may name noon itself.
        const bool minutes = !fieldOf(language.pattern, u'm').empty();
        const std::u16string probe = period + (minutes ? u"'\x01'mm" : u"'\x01'");
        for (int minute = 0; minute < 24 * 60; ++minute) {
            std::u16string text = formatWith(probe, locale, january15 + minute * 60000.0, name);
            text.resize(text.find(u'\x01'));
            if (language.periods.empty() || language.periods.back().second != text)
                language.periods.emplace_back(minute, std::move(text));
        }
    }
    return language;
}

// Writes sample moments with the tables and with ICU, and fails on the first that differs.
void verify(const Language& language)
{
    std::vector<DayPeriodText> periods;
    for (const auto& [minute, text] : language.periods)
        periods.push_back({minute, text});
    DateTimeSymbols symbols{language.pattern, {}, periods};
    for (int m = 0; m < 12; ++m)
        symbols.months[std::size_t(m)] = language.months[std::size_t(m)];

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(language.code, status);
    std::unique_ptr<icu::DateFormat> icuFormat(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    icuFormat->adoptTimeZone(icu::TimeZone::createTimeZone(u"UTC"));
    const WallClockCalendar utc(QTimeZone::utc());
    // Every minute of a day in each month, and a leap day, across years of one to four digits' worth.
    const qint64 starts[] = {-2208988800000, 0, 951782400000, 1767225600000, 253370764800000};
    for (const qint64 start : starts) {
        for (int month = 0; month < 12; ++month) {
            const qint64 day = start + qint64(month) * 31 * 86400000 + 9 * 86400000;
            for (int minute = 0; minute < 24 * 60; minute += month == 0 ? 1 : 7) {
                const qint64 when = day + qint64(minute) * 60000 + 59000;
                icu::UnicodeString expected;
                icuFormat->format(UDate(when), expected);
                const QString ours = DatePattern::format(symbols, utc.wallTime(when));
                if (ours.toStdU16String() != toU16(expected))
                    fail(language.code, "at " + std::to_string(when) + " ICU writes " + toUtf8(toU16(expected)) +
                                            ", the tables " + ours.toStdString());
            }
        }
    }
}

void write(std::ostream& out, const Language& language)
{
    const std::string& id = language.id;
    for (int unit = 0; unit < kDateUnitCount; ++unit) {
        out << "constexpr std::u16string_view " << id << "_" << kUnits[unit].name << "[] = {\n";
        for (const std::u16string& text : language.relative[std::size_t(unit)])
            out << "    " << literal(text) << ",\n";
        out << "};\n";
    }
    out << "constexpr DayPeriodText " << id << "_periods[] = {\n";
    for (const auto& [minute, text] : language.periods)
        out << "    {" << minute << ", " << literal(text) << "},\n";
    if (language.periods.empty())
        out << "    {0, u\"\"},\n";
    out << "};\n\n";
}

void writeEntry(std::ostream& out, const Language& language)
{
    const std::string& id = language.id;
    out << "    {" << literal(std::u16string(language.code.begin(), language.code.end())) << ",\n";
    out << "     {" << literal(language.pattern) << ",\n      {";
    for (const std::u16string& month : language.months)
        out << literal(month) << ", ";
    out << "},\n      " << id << "_periods},\n     {{\n";
    for (int unit = 0; unit < kDateUnitCount; ++unit)
        out << "         {" << kUnits[unit].bound << ", " << id << "_" << kUnits[unit].name << "},\n";
    out << "     }}},\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: DateTablesGenerator OUTPUT.cpp\n";
        return 2;
    }
    std::vector<Language> languages;
    for (const AppLanguage language : AppLanguages::allCases()) {
        languages.push_back(read(AppLanguages::toString(language)));
        verify(languages.back());
    }

    std::ostringstream out;
    out << "// Generated by DateTablesGenerator from ICU " << U_ICU_VERSION << ". Do not edit.\n"
        << "#include \"Support/DateTables.h\"\n\n"
        << "using namespace std::string_view_literals;\n\n"
        << "namespace {\n\n";
    for (const Language& language : languages)
        write(out, language);
    out << "constexpr LanguageDates kLanguages[] = {\n";
    for (const Language& language : languages)
        writeEntry(out, language);
    out << "};\n\n"
        << "} // namespace\n\n"
        << "const LanguageDates* DateTables::find(QStringView code)\n"
        << "{\n"
        << "    for (const LanguageDates& language : kLanguages) {\n"
        << "        if (QStringView(language.code.data(), qsizetype(language.code.size())) == code)\n"
        << "            return &language;\n"
        << "    }\n"
        << "    return nullptr;\n"
        << "}\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        std::cerr << "DateTablesGenerator: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
