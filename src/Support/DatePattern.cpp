/*
 * Reads an ICU date pattern in one scanner, walk, which hands field runs and literal text to two
 * callbacks. The unhandled method uses it to check a pattern without writing anything, and format
 * uses it to build the text from the wall time and the language's names. Because both go through
 * the same scanner, they agree on where fields and quotes begin and end. The set of fields
 * unhandled accepts has to stay in step with the switch in format, which writes nothing for a
 * letter it does not know.
 */
#include "Support/DatePattern.h"

#include <algorithm>

namespace {

bool isFieldLetter(char16_t c)
{
    // Only ASCII letters count as fields, so a character such as 年 in a pattern passes through as
    // literal text without quotes.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Calls field(letter, count) for each run of a field letter and literal(text) for the text between them,
// with quotes resolved ('o''clock' is o'clock).
template <typename Field, typename Literal> void walk(std::u16string_view pattern, Field field, Literal literal)
{
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i];
        if (c == u'\'') {
            // A doubled quote outside quoted text stands for one quote and opens nothing, so it
            // must be tested before the quote is taken as an opening one.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                literal(std::u16string_view(u"'"));
                i += 2;
                continue;
            }
            ++i;
            // Inside quotes letters are plain text, handed on one character at a time. A quote
            // that is never closed runs to the end of the pattern.
            while (i < pattern.size()) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                        literal(std::u16string_view(u"'"));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal(pattern.substr(i, 1));
                ++i;
            }
        } else if (isFieldLetter(c)) {
            std::size_t end = i;
            // A run ends where the letter changes, so "ddMMM" gives (d, 2) and then (M, 3) even
            // with nothing between them.
            while (end < pattern.size() && pattern[end] == c)
                ++end;
            field(c, int(end - i));
            i = end;
        } else {
            literal(pattern.substr(i, 1));
            ++i;
        }
    }
}

// width is a minimum: 5 in width 2 gives "05", while 11 in width 1 stays "11".
void appendNumber(QString& out, int value, int width)
{
    out += QString::number(value).rightJustified(width, u'0');
}

// The entries must be in ascending order of fromMinute. The search finds the first entry that
// starts after the minute, and the one before it is in force: with entries at 0 and 720, minute
// 719 gives the first and 720 the second.
QStringView dayPeriod(const DateTimeSymbols& symbols, int minuteOfDay)
{
    const auto after = std::upper_bound(symbols.dayPeriods.begin(), symbols.dayPeriods.end(), minuteOfDay,
                                        [](int minute, const DayPeriodText& p) { return minute < p.fromMinute; });
    // Nothing has started yet, or the list is empty, so there is no entry to step back to.
    if (after == symbols.dayPeriods.begin())
        return {};
    const std::u16string_view text = std::prev(after)->text;
    return QStringView(text.data(), qsizetype(text.size()));
}

} // namespace

QString DatePattern::unhandled(std::u16string_view pattern)
{
    QString problem;
    char16_t period = 0;
    bool seconds = false;
    walk(
        pattern,
        [&](char16_t letter, int count) {
            // Keeps the first problem found; walk itself has no early exit.
            if (!problem.isEmpty())
                return;
            const bool known =
                letter == u'y' || (letter == u'M' && count <= 3) ||
                ((letter == u'd' || letter == u'H' || letter == u'h' || letter == u'm' || letter == u's') &&
                 count <= 2) ||
                ((letter == u'a' || letter == u'B') && count <= 3);
            if (!known)
                problem = QStringLiteral("the field %1").arg(QString(QChar(letter)).repeated(count));
            else if (letter == u'a' || letter == u'B') {
                // DateTimeSymbols holds a single list of period texts, so it cannot serve both a
                // and B. Repeating the same letter is fine.
                if (period && period != letter)
                    problem = QStringLiteral("two day period fields");
                period = letter;
            }
            seconds = seconds || letter == u's';
        },
        [](std::u16string_view) {});
    // A flexible day period may name noon or midnight, which depends on the seconds too; the texts are
    // kept by the minute.
    if (problem.isEmpty() && period == u'B' && seconds)
        problem = QStringLiteral("a flexible day period with seconds");
    return problem;
}

QString DatePattern::format(const DateTimeSymbols& symbols, const WallTime& time)
{
    QString out;
    walk(
        symbols.pattern,
        [&](char16_t letter, int count) {
            switch (letter) {
            case u'y':
                // Two letters mean the last two digits, so 2026 becomes "26"; other counts write
                // the whole year, padded to at least that many digits.
                if (count == 2)
                    appendNumber(out, time.year % 100, 2);
                else
                    appendNumber(out, time.year, count);
                break;
            case u'M':
                if (count == 3) {
                    // The month runs from 1 to 12 and the array from 0; a month outside that range
                    // would read past the array.
                    const std::u16string_view name = symbols.months[time.month - 1];
                    out += QStringView(name.data(), qsizetype(name.size()));
                } else {
                    appendNumber(out, time.month, count);
                }
                break;
            case u'd':
                appendNumber(out, time.day, count);
                break;
            case u'H':
                appendNumber(out, time.hour, count);
                break;
            case u'h':
                // The 12-hour clock has no hour 0: 0 and 12 both show 12, and 13 shows 1.
                appendNumber(out, time.hour % 12 == 0 ? 12 : time.hour % 12, count);
                break;
            case u'm':
                appendNumber(out, time.minute, count);
                break;
            case u's':
                appendNumber(out, time.second, count);
                break;
            case u'a':
            case u'B':
                // The lookup goes by minute of the day: 23:20 is 23 * 60 + 20 = 1400.
                out += dayPeriod(symbols, time.hour * 60 + time.minute);
                break;
            default:
                break;
            }
        },
        [&](std::u16string_view text) { out += QStringView(text.data(), qsizetype(text.size())); });
    return out;
}
