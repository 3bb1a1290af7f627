#include "Core/SearchToken.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// How common a byte is in lower-cased text, higher is more common: letters by their English frequency,
// then the space, digits and punctuation; bytes of other scripts in between.
int commonness(unsigned char c)
{
    static const char byFrequency[] = "etaoinsrhldcumfpgwybvkxjqz";
    if (c == ' ' || c == '\n')
        return 40;
    if (const char* at = static_cast<const char*>(std::memchr(byFrequency, c, sizeof byFrequency - 1)))
        return 30 - int(at - byFrequency);
    if (c >= '0' && c <= '9')
        return 12;
    if (c >= 0x80)
        return 10;
    return 8;
}

bool isLowerLetter(unsigned char c)
{
    return c >= 'a' && c <= 'z';
}

unsigned char folded(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c | 0x20 : c;
}

// Or-ing 0x20 into a byte makes A-Z a-z and leaves a-z as they are: for a letter of the word, the byte of the
// text matches when (byte | 0x20) equals it; any other byte of the word must be met exactly.
unsigned char foldMask(unsigned char c)
{
    return isLowerLetter(c) ? 0x20 : 0;
}
} // namespace

SearchToken::SearchToken(QByteArray utf8) : m_bytes(std::move(utf8))
{
    for (char& c : m_bytes)
        c = char(folded(static_cast<unsigned char>(c)));
    int best = 1000;
    int second = 1000;
    for (qsizetype i = 0; i < m_bytes.size(); ++i) {
        const int score = commonness(static_cast<unsigned char>(m_bytes.at(i)));
        if (score < best) {
            second = best;
            m_second = m_first;
            best = score;
            m_first = i;
        } else if (score < second) {
            second = score;
            m_second = i;
        }
    }
    if (m_bytes.size() < 2)
        m_second = m_first;
}

bool SearchToken::isAt(const unsigned char* at) const
{
    const auto* word = reinterpret_cast<const unsigned char*>(m_bytes.constData());
    for (qsizetype i = 0; i < m_bytes.size(); ++i)
        if (folded(at[i]) != word[i])
            return false;
    return true;
}

bool SearchToken::isIn(QByteArrayView text) const
{
    const qsizetype m = m_bytes.size();
    if (m == 0)
        return true;
    if (text.size() < m)
        return false;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    // Every place where the word could start.
    const qsizetype places = text.size() - m + 1;
    const auto first = static_cast<unsigned char>(m_bytes.at(m_first));
    const auto second = static_cast<unsigned char>(m_bytes.at(m_second));
    const unsigned char firstMask = foldMask(first);
    const unsigned char secondMask = foldMask(second);
    qsizetype p = 0;
#if defined(__SSE2__)
    if (places >= 16) {
        const __m128i firstByte = _mm_set1_epi8(char(first));
        const __m128i secondByte = _mm_set1_epi8(char(second));
        const __m128i firstFold = _mm_set1_epi8(char(firstMask));
        const __m128i secondFold = _mm_set1_epi8(char(secondMask));
        const auto candidates = [&](qsizetype at) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + m_first));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + m_second));
            return unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstFold), firstByte),
                                                            _mm_cmpeq_epi8(_mm_or_si128(b, secondFold), secondByte))));
        };
        for (;; p += 16) {
            // The last block ends at the last place; it may look at places already seen.
            const bool last = p + 16 >= places;
            if (last)
                p = places - 16;
            for (unsigned mask = candidates(p); mask; mask &= mask - 1) {
                if (isAt(t + p + __builtin_ctz(mask)))
                    return true;
            }
            if (last)
                return false;
        }
    }
#endif
    for (; p < places; ++p) {
        if ((t[p + m_first] | firstMask) == first && (t[p + m_second] | secondMask) == second && isAt(t + p))
            return true;
    }
    return false;
}
