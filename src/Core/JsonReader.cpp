/*
 * Reads strings, booleans and numbers out of JSON text, or skips whole values, by moving the
 * cursor m_p through the bytes. Callers ask for the value they expect, and skipValue() uses peek()
 * to choose a reader by the first character. A string without escapes is a view into the document,
 * which must therefore outlive it; one with escapes is decoded into m_scratch. Malformed input
 * ends in fail(), which clears ok() and returns false.
 */
#include "Core/JsonReader.h"

#include <QStringDecoder>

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
} // namespace

bool JsonReader::string(QString& out)
{
    QByteArrayView bytes;
    if (!rawString(bytes))
        return false;
    // Stateless makes a multi-byte sequence cut off at the end count as an error instead of being
    // kept for a following call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder(bytes);
    return !decoder.hasError() || fail();
}

bool JsonReader::boolean(bool& out)
{
    // A mismatch leaves the cursor in front of the word, so the second literal is tried at the
    // same place.
    if (literal("true"))
        out = true;
    else if (literal("false"))
        out = false;
    else
        return fail();
    return true;
}

bool JsonReader::validUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder(bytes));
    return !decoder.hasError() || fail();
}

bool JsonReader::integer(qint64& out, qint64 lowest, qint64 highest)
{
    double d = 0;
    if (!number(d))
        return false;
    // With bounds 0 and 10, both 3.0 and 1e1 are accepted, while 2.5 and 11 fail.
    if (d != std::trunc(d) || d < double(lowest) || d > double(highest))
        return fail();
    out = qint64(d);
    return true;
}

bool JsonReader::skipValue(int depth)
{
    // The function calls itself for nested values, so this bounds the stack. The outermost value
    // has depth 0, and one at depth 257 fails.
    if (depth > 256)
        return fail();
    switch (peek()) {
    case '"': {
        QByteArrayView ignored;
        return rawString(ignored) && validUtf8(ignored);
    }
    case '{':
        // peek() has already skipped the whitespace and seen the brace. The empty object is
        // settled before the loop because the loop demands a key, which also makes a comma before
        // the closing brace an error.
        ++m_p;
        if (consume('}'))
            return true;
        do {
            QByteArrayView ignored;
            if (!rawString(ignored) || !expect(':') || !skipValue(depth + 1))
                return false;
        } while (consume(','));
        return expect('}');
    case '[':
        ++m_p;
        if (consume(']'))
            return true;
        do {
            if (!skipValue(depth + 1))
                return false;
        } while (consume(','));
        return expect(']');
    case 't':
    case 'f': {
        bool ignored = false;
        return boolean(ignored);
    }
    case 'n':
        return null() || fail();
    // The '\0' that peek() gives at the end of the input lands here too, and number() rejects it.
    default: {
        double ignored = 0;
        return number(ignored);
    }
    }
}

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

bool JsonReader::number(double& out)
{
    ws();
    const char* start = m_p;
    // A second cursor checks the grammar, so m_p stays in front of the number until it is
    // accepted. std::from_chars alone would be too lenient: it also takes 1. and inf.
    const char* p = m_p;
    if (p < m_end && *p == '-')
        ++p;
    // No digit is read after a leading zero: 01 ends after the 0, and the 1 is left for the
    // caller's next step to trip over.
    if (p < m_end && *p == '0') {
        ++p;
    } else if (p < m_end && *p >= '1' && *p <= '9') {
        while (p < m_end && isDigit(*p))
            ++p;
    } else {
        return fail();
    }
    if (p < m_end && *p == '.') {
        ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p == m_end || !isDigit(*p))
            return fail();
        while (p < m_end && isDigit(*p))
            ++p;
    }
    const auto result = std::from_chars(start, p, out);
    if (result.ec == std::errc::invalid_argument)
        return fail();
    // Beyond the range of a double: no integer field accepts it, but it is still JSON.
    if (result.ec == std::errc::result_out_of_range)
        out = HUGE_VAL;
    m_p = p;
    return true;
}

bool JsonReader::hex4(char32_t& out)
{
    if (m_end - m_p < 4)
        return fail();
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const int v = hexValue(m_p[i]);
        if (v < 0)
            return fail();
        // The digits 00e9 give 14 * 16 + 9 = 233. The cursor moves only after all four have been
        // accepted.
        out = out * 16 + char32_t(v);
    }
    m_p += 4;
    return true;
}

void JsonReader::appendUtf8(char32_t cp)
{
    if (cp < 0x80) {
        m_scratch += char(cp);
    } else if (cp < 0x800) {
        m_scratch += char(0xC0 | (cp >> 6));
        m_scratch += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC takes this branch: the top four bits give E2, the middle six 82 and the lowest
        // six AC.
        m_scratch += char(0xE0 | (cp >> 12));
        m_scratch += char(0x80 | ((cp >> 6) & 0x3F));
        m_scratch += char(0x80 | (cp & 0x3F));
    } else {
        m_scratch += char(0xF0 | (cp >> 18));
        m_scratch += char(0x80 | ((cp >> 12) & 0x3F));
        m_scratch += char(0x80 | ((cp >> 6) & 0x3F));
        m_scratch += char(0x80 | (cp & 0x3F));
    }
}

bool JsonReader::escapedString(const char* start, QByteArrayView& out)
{
    // rawString() calls this with m_p on the first backslash. The plain bytes before it are copied
    // first so that the result covers the whole string; clearing the buffer ends the life of an
    // earlier view into it.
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
            // Plain bytes are appended as one run, up to a byte that the outer loop has to judge
            // itself.
            const char* run = m_p;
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
                // If the second escape is not a low surrogate, the cursor returns here and the
                // loop reads that escape as a character of its own.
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
            // A lone surrogate cannot be carried by UTF-8: it reads as the replacement character.
            if (cp >= 0xD800 && cp < 0xE000)
                cp = 0xFFFD;
            appendUtf8(cp);
            break;
        }
        default:
            return fail();
        }
    }
    // The input ended before the closing quote.
    return fail();
}
