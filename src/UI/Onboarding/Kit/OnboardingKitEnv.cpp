/*
 * Reads the onboarding switches from environment variables, trying the current name first and then
 * the older ones in the order given. The first usable value wins, and strict number parsing
 * decides what is usable for the page.
 */
#include "UI/Onboarding/Kit/OnboardingKitEnv.h"

#include <QByteArray>

#include <charconv>

namespace {
QStringList names(const char* primary, const QStringList& legacy)
{
    QStringList all{QString::fromLatin1(primary)};
    all += legacy;
    return all;
}

// One optional sign, then ASCII digits only; std::from_chars alone accepts neither "+" nor rejects spaces
// after the number, so both are handled here.
std::optional<qint64> parseInteger(const QByteArray& value)
{
    const char* begin = value.constData();
    const char* end = begin + value.size();
    const bool plus = begin != end && *begin == '+';
    if (plus)
        ++begin;
    // A plus is skipped, but a minus stays in the range for from_chars to read. So "+5" gives 5
    // and "-3" gives -3, while "-" and "+-3" give nothing.
    const char* digits = !plus && begin != end && *begin == '-' ? begin + 1 : begin;
    if (digits == end)
        return std::nullopt;
    for (const char* c = digits; c != end; ++c)
        if (*c < '0' || *c > '9')
            return std::nullopt;
    qint64 result = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, result);
    // Digits that overflow 64 bits end here and count as no number.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return result;
}
} // namespace

bool OnboardingKitEnv::forced(const QStringList& legacy)
{
    // Only the exact value 1 counts; "true" or "01" does not.
    for (const QString& name : names("VARNOTH_ONBOARDING", legacy))
        if (qgetenv(name.toLocal8Bit().constData()) == "1")
            return true;
    return false;
}

std::optional<qint64> OnboardingKitEnv::pinnedPage(const QStringList& legacy)
{
    for (const QString& name : names("VARNOTH_ONBOARDING_PAGE", legacy)) {
        const QByteArray value = qgetenv(name.toLocal8Bit().constData());
        if (value.isEmpty())
            continue;
        // An unreadable value does not end the search; the next name still gets its turn.
        if (const auto page = parseInteger(value))
            return page;
    }
    return std::nullopt;
}
