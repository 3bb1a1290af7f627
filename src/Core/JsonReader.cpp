/*
 * Pulls JSON values one at a time from a byte view, moving m_p forward as the caller asks for the
 * type it expects. Strings without escapes are returned as views into the input; others are
 * rebuilt in m_scratch, which the next such string overwrites. Numbers are first checked against
 * the JSON grammar by scanNumber and only then converted. Values the caller has no use for go
 * through skip, which holds them to the same syntax and UTF-8 rules.
 */
#include "Core/JsonReader.h"

#include "Core/Utf8.h"

#include <charconv>
#include <cmath>

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether a number that no double can hold is too large (rather than too small): the power of ten of its
// first significant digit is above zero.
bool tooLarge(const char* p, const char* end)
{
    if (*p == '-')
        ++p;
    // The decimal position of the first significant digit, plus the exponent. "123e400" gives 3 +
    // 400, too large; "0.001e-400" gives -2 - 400, too small.
    qint64 power = 0;
    if (*p != '0') {
        while (p < end && isDigit(*p)) {
            ++p;
            ++power;
        }
    } else {
        ++p;
        if (p < end && *p == '.') {
            ++p;
            while (p < end && *p == '0') {
                ++p;
                --power;
            }
        }
    }
    while (p < end && *p != 'e' && *p != 'E')
        ++p;
    if (p < end) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        qint64 exponent = 0;
        // Stops once the value reaches a billion, so an exponent of any length cannot overflow;
        // the sign of the sum is settled by then for any text of ordinary size.
        for (; p < end && exponent < 1'000'000'000; ++p)
            exponent = exponent * 10 + (*p - '0');
        power += negative ? -exponent : exponent;
    }
    return power > 0;
}
} // namespace

JsonReader::JsonReader(QByteArrayView json) : JsonReader(json, Rules()) {}

JsonReader::JsonReader(QByteArrayView json, Rules rules)
    : m_p(json.data()), m_end(json.data() + json.size()), m_rules(rules)
{
    if (m_rules.byteOrderMark && m_end - m_p >= 3 && QByteArrayView(m_p, 3) == "\xEF\xBB\xBF")
        m_p += 3;
}

// Finds the closing quote without copying and hands over to escapedString at the first backslash.
// UTF-8 is not checked here; utf8 and skip do that afterwards.
bool JsonReader::rawString(QByteArrayView& out)
{
    if (!expect('"'))
        return false;
    const char* start = m_p;
    while (m_p < m_end) {
        // Unsigned, because where char is signed the bytes of non-ASCII text would be negative and
        // fail the control character test.
        const auto c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            out = QByteArrayView(start, m_p - start);
            ++m_p;
            return true;
        }
        if (c == '\\')
            return escapedString(start, out);
        if (c < 0x20)
            return fail();
        ++m_p;
    }
    return fail();
}

// The view may point into m_scratch, so it must be used or copied before the next string is read.
bool JsonReader::utf8(QByteArrayView& out)
{
    if (peek() != '"')
        return wrongValue();
    return rawString(out) && validUtf8(out);
}

bool JsonReader::string(QString& out)
{
    QByteArrayView bytes;
    if (!utf8(bytes))
        return false;
    out = QString::fromUtf8(bytes);
    return true;
}

bool JsonReader::boolean(bool& out)
{
    const char c = peek();
    if (c != 't' && c != 'f')
        return wrongValue();
    if (literal("true"))
        out = true;
    else if (literal("false"))
        out = false;
    else
        return fail();
    return true;
}

// False without a failure when something else comes, so the caller can go on to read a value
// there. A word that starts with n but is not null is a failure.
bool JsonReader::null()
{
    if (peek() != 'n')
        return false;
    return literal("null") || fail();
}

bool JsonReader::validUtf8(QByteArrayView bytes)
{
    return Utf8::isValid(bytes) || fail();
}

// With plainIntegers only digits with an optional minus pass, so "12.0" and "1e3" are refused.
// Otherwise the number goes through a double: "12.0" gives 12 and "1e3" gives 1000, while "1.5" is
// refused. `out` is set only on success.
bool JsonReader::integer(qint64& out, qint64 lowest, qint64 highest)
{
    NumberText text;
    if (!scanNumber(text))
        return false;
    qint64 value = 0;
    if (m_rules.plainIntegers) {
        if (!text.plain)
            return false;
        if (std::from_chars(text.begin, text.end, value).ec != std::errc())
            return false;
    } else {
        double d = 0;
        // Beyond a double's range either way: not a whole number we could have written.
        if (std::from_chars(text.begin, text.end, d).ec != std::errc())
            return false;
        if (d != std::trunc(d) || d < double(lowest) || d > double(highest))
            return false;
        value = qint64(d);
    }
    // For plain integers this is the only check of the caller's range.
    if (value < lowest || value > highest)
        return false;
    out = value;
    return true;
}

bool JsonReader::number(double& out)
{
    NumberText text;
    if (!scanNumber(text))
        return false;
    const auto [end, error] = std::from_chars(text.begin, text.end, out);
    // from_chars reports too large and too small alike and leaves `out` alone. "1e400" is refused,
    // while "-1e-400" becomes -0.0, the nearest double.
    if (error == std::errc::result_out_of_range) {
        if (tooLarge(text.begin, text.end))
            return false;
        out = *text.begin == '-' ? -0.0 : 0.0;
        return true;
    }
    return error == std::errc() && end == text.end;
}

bool JsonReader::skip(int depth)
{
    // Bounds the recursion, and with it the stack that deeply nested input can use.
    if (depth > kDeepest)
        return fail();
    switch (peek()) {
    case '"': {
        QByteArrayView ignored;
        return rawString(ignored) && validUtf8(ignored);
    }
    case '{':
        ++m_p;
        // The empty object is handled apart, because after a comma the loop demands another
        // member: {"a":1,} fails at the closing brace.
        if (consume('}'))
            return true;
        do {
            QByteArrayView key;
            if (!rawString(key) || !validUtf8(key) || !expect(':') || !skip(depth + 1))
                return false;
        } while (consume(','));
        return expect('}');
    case '[':
        ++m_p;
        if (consume(']'))
            return true;
        do {
            if (!skip(depth + 1))
                return false;
        } while (consume(','));
        return expect(']');
    case 't':
    case 'f': {
        bool ignored = false;
        return boolean(ignored);
    }
    case 'n':
        return null();
    default: {
        const char c = peek();
        NumberText ignored;
        return (c == '-' || isDigit(c)) ? scanNumber(ignored) : fail();
    }
    }
}

// Moves on only when the whole word matches, so boolean can try its second word from the same
// place.
bool JsonReader::literal(const char* word)
{
    ws();
    const qsizetype n = qsizetype(qstrlen(word));
    if (m_end - m_p >= n && QByteArrayView(m_p, n) == word) {
        m_p += n;
        return true;
    }
    return false;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?; anything else that comes where a number is asked for is a
// value of another type.
bool JsonReader::scanNumber(NumberText& out)
{
    const char c = peek();
    if (c != '-' && !isDigit(c))
        return wrongValue();
    // Works on a copy of the position; m_p moves only once the number is complete. The grammar is
    // checked here because from_chars would also take "1." or ".5".
    const char* p = m_p;
    out.begin = p;
    if (*p == '-')
        ++p;
    if (p < m_end && *p == '0') {
        // Nothing may follow a leading zero but a fraction or an exponent: of "01" only the 0 is
        // read, and the 1 is left for the next read to meet.
        ++p;
    } else if (p < m_end && *p >= '1' && *p <= '9') {
        while (p < m_end && isDigit(*p))
            ++p;
    } else {
        return fail();
    }
    out.plain = true;
    if (p < m_end && *p == '.') {
        out.plain = false;
        ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        out.plain = false;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p < m_end && isDigit(*p))
            ++p;
    }
    out.end = p;
    m_p = p;
    return true;
}

// Each digit shifts the earlier ones up by four bits: "00e9" runs through 0, 0, 14 and 233.
bool JsonReader::hex4(char32_t& out)
{
    if (m_end - m_p < 4)
        return fail();
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const int v = hexValue(m_p[i]);
        if (v < 0)
            return fail();
        out = out * 16 + char32_t(v);
    }
    m_p += 4;
    return true;
}

bool JsonReader::escapedString(const char* start, QByteArrayView& out)
{
    // Entered with m_p on the first backslash; what came before it is copied as it stands.
    m_scratch.clear();
    m_scratch.append(start, m_p - start);
    while (m_p < m_end) {
        const auto c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            ++m_p;
            out = m_scratch;
            return true;
        }
        if (c < 0x20)
            return fail();
        if (c != '\\') {
            const char* run = m_p;
            // Copies a whole run up to the next quote, backslash or control character at once.
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            m_scratch.append(run, m_p - run);
            continue;
        }
        if (++m_p == m_end)
            return fail();
        const char e = *m_p++;
        switch (e) {
        case '"':
        case '\\':
        case '/':
            m_scratch += e;
            break;
        case 'b':
            m_scratch += '\b';
            break;
        case 'f':
            m_scratch += '\f';
            break;
        case 'n':
            m_scratch += '\n';
            break;
        case 'r':
            m_scratch += '\r';
            break;
        case 't':
            m_scratch += '\t';
            break;
        case 'u': {
            char32_t cp = 0;
            if (!hex4(cp))
                return false;
            if (cp >= 0xD800 && cp < 0xDC00 && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                const char* back = m_p;
                m_p += 2;
                char32_t low = 0;
                if (!hex4(low))
                    return false;
                if (low >= 0xDC00 && low < 0xE000)
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                else
                    m_p = back;
            }
            // UTF-8 cannot carry a lone surrogate.
            if (cp >= 0xD800 && cp < 0xE000) {
                if (m_rules.strictSurrogates)
                    return fail();
                cp = 0xFFFD;
            }
            Utf8::appendCodePoint(m_scratch, cp);
            break;
        }
        default:
            return fail();
        }
    }
    // The input ended before the closing quote.
    return fail();
}
