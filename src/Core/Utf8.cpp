/*
 * Checks and writes UTF-8 by hand. Validation and the ASCII test share a scan that skips plain
 * ASCII in blocks, so only other bytes are examined singly. Writing goes from UTF-16 units through
 * surrogate pairing to one encoder that picks the length by the code point's size.
 */
#include "Core/Utf8.h"

#include <cstring>

namespace Utf8 {
namespace {
constexpr quint64 kHighBits = 0x8080808080808080ULL;

// Where the first byte at or above 0x80 stands, or the end; eight bytes at a time.
const unsigned char* skipAscii(const unsigned char* p, const unsigned char* end)
{
    while (end - p >= 8) {
        quint64 word;
        // Copied rather than read through a cast pointer, as p may stand at any alignment.
        std::memcpy(&word, p, 8);
        if (word & kHighBits)
            break;
        p += 8;
    }
    // Finds the exact byte within the block that stopped the loop above, or walks the last seven
    // or fewer.
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

// Writes the UTF-8 form of one code point at `d`; returns the position after it.
char* putCodePoint(char* d, char32_t cp)
{
    if (cp < 0x80) {
        *d++ = char(cp);
    } else if (cp < 0x800) {
        *d++ = char(0xC0 | (cp >> 6));
        *d++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *d++ = char(0xE0 | (cp >> 12));
        *d++ = char(0x80 | ((cp >> 6) & 0x3F));
        *d++ = char(0x80 | (cp & 0x3F));
    } else {
        *d++ = char(0xF0 | (cp >> 18));
        *d++ = char(0x80 | ((cp >> 12) & 0x3F));
        *d++ = char(0x80 | ((cp >> 6) & 0x3F));
        *d++ = char(0x80 | (cp & 0x3F));
    }
    return d;
}
} // namespace

bool isValid(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    for (;;) {
        p = skipAscii(p, end);
        if (p == end)
            return true;
        const unsigned char c = *p;
        int more;
        // The second byte's range depends on the lead: E0 needs A0 or more (below is overlong), ED
        // at most 9F (above are surrogates), F0 at least 90, and F4 at most 8F, which ends at
        // U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The length is tested first, so p[1] and the later bytes are read only if present: E2 82
        // at the end leaves 2 <= 2 and fails.
        if (end - p <= more || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= more; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        p += more + 1;
    }
}

bool isAscii(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return skipAscii(p, p + bytes.size()) == p + bytes.size();
}

void appendCodePoint(QByteArray& out, char32_t cp)
{
    char bytes[4];
    out.append(bytes, putCodePoint(bytes, cp) - bytes);
}

char* putFromUnit(char* d, char16_t unit, const char16_t*& next, const char16_t* end)
{
    if (unit < 0x800) {
        *d++ = char(0xC0 | (unit >> 6));
        *d++ = char(0x80 | (unit & 0x3F));
        return d;
    }
    char32_t cp = unit;
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; only a complete pair advances next.
    if (unit >= 0xD800 && unit < 0xDC00 && next < end && *next >= 0xDC00 && *next < 0xE000)
        cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(*next++) - 0xDC00);
    else if (unit >= 0xD800 && unit < 0xE000)
        cp = 0xFFFD;
    return putCodePoint(d, cp);
}

QByteArray fromText(QStringView text)
{
    // Three bytes a unit is the worst case, since a pair takes four for two units; the excess is
    // given back at the end.
    QByteArray out(text.size() * 3, Qt::Uninitialized);
    char* d = out.data();
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80)
            *d++ = char(c);
        else
            d = putFromUnit(d, c, p, end);
    }
    out.truncate(d - out.constData());
    out.squeeze();
    return out;
}
} // namespace Utf8
