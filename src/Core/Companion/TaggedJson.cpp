/*
 * Rewrites JSON text in one left-to-right pass, so that strings and numbers both come out as
 * tagged strings while the rest is copied unchanged: {"a":-1.50} becomes {"sa":"n-1.50"}. The
 * grammar of numbers is checked here, because once they are quoted the JSON reader can no longer
 * see it.
 */
#include "Core/Companion/TaggedJson.h"

#include <algorithm>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNumberChar(char c)
{
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(QByteArrayView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && isDigit(t[i]))
            ++i;
        return i > from;
    };
    if (i < n && t[i] == '-')
        ++i;
    // A leading 0 must stand alone: in 01 the 1 stays unread, so the final i == n test refuses it.
    if (i < n && t[i] == '0')
        ++i;
    else if (!(i < n && t[i] >= '1' && t[i] <= '9') || !digits())
        return false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

} // namespace

std::optional<QByteArray> TaggedJson::tag(QByteArrayView json)
{
    QByteArray out;
    out.reserve(json.size() + json.size() / 4 + 16);
    const qsizetype n = json.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = json[i];
        if (c == '"') {
            out.append('"').append(kStringTag);
            ++i;
            const qsizetype from = i;
            // An escape is passed over as a pair, so \" does not end the string. A backslash as
            // the last byte pushes i past n, hence the clamp below.
            while (i < n && json[i] != '"')
                i += json[i] == '\\' ? 2 : 1;
            i = std::min(i + 1, n);
            out.append(json.sliced(from, i - from));
        } else if (c == '-' || isDigit(c)) {
            const qsizetype from = i;
            // Taking the whole run first makes 1-2 one malformed number.
            while (i < n && isNumberChar(json[i]))
                ++i;
            const QByteArrayView number = json.sliced(from, i - from);
            if (!isJsonNumber(number))
                return std::nullopt;
            out.append('"').append(kNumberTag).append(number).append('"');
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}
