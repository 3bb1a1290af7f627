#include "Core/SearchToken.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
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

// The word as the scans use it.
struct Word {
    const unsigned char* bytes;
    qsizetype size;
    qsizetype first; // where its rarest byte stands
    qsizetype second;
    unsigned char firstByte;
    unsigned char secondByte;
};

bool isAt(const Word& word, const unsigned char* at)
{
    for (qsizetype i = 0; i < word.size; ++i)
        if (folded(at[i]) != word.bytes[i])
            return false;
    return true;
}

#if defined(__x86_64__)
bool hasWideVectors()
{
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}

// Thirty-two places at a time, from p while whole blocks fit; p ends where they stop.
__attribute__((target("avx2"))) bool scanWide(const Word& word, const unsigned char* t, qsizetype places, qsizetype& p)
{
    const __m256i firstByte = _mm256_set1_epi8(char(word.firstByte));
    const __m256i secondByte = _mm256_set1_epi8(char(word.secondByte));
    const __m256i firstFold = _mm256_set1_epi8(char(foldMask(word.firstByte)));
    const __m256i secondFold = _mm256_set1_epi8(char(foldMask(word.secondByte)));
    for (; p + 32 <= places; p += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + p + word.first));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + p + word.second));
        auto mask = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, firstFold), firstByte),
                                                  _mm256_cmpeq_epi8(_mm256_or_si256(b, secondFold), secondByte))));
        for (; mask; mask &= mask - 1) {
            if (isAt(word, t + p + __builtin_ctz(mask)))
                return true;
        }
    }
    return false;
}
#endif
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

bool SearchToken::isIn(QByteArrayView text) const
{
    const qsizetype m = m_bytes.size();
    if (m == 0)
        return true;
    if (text.size() < m)
        return false;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    if (m == 1) {
        // A single byte: the C library's scan, for each of its cases.
        const auto c = static_cast<unsigned char>(m_bytes.at(0));
        return std::memchr(t, c, size_t(text.size())) ||
               (isLowerLetter(c) && std::memchr(t, c & ~0x20, size_t(text.size())));
    }
    const Word word{reinterpret_cast<const unsigned char*>(m_bytes.constData()),
                    m,
                    m_first,
                    m_second,
                    static_cast<unsigned char>(m_bytes.at(m_first)),
                    static_cast<unsigned char>(m_bytes.at(m_second))};
    const unsigned char firstMask = foldMask(word.firstByte);
    const unsigned char secondMask = foldMask(word.secondByte);
    // Every place where the word could start.
    const qsizetype places = text.size() - m + 1;
#if defined(__SSE2__)
    const __m128i firstByte = _mm_set1_epi8(char(word.firstByte));
    const __m128i secondByte = _mm_set1_epi8(char(word.secondByte));
    const __m128i firstFold = _mm_set1_epi8(char(firstMask));
    const __m128i secondFold = _mm_set1_epi8(char(secondMask));
    // One bit for each of the sixteen places from `at` where both bytes stand.
    const auto candidates = [&](const unsigned char* at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + m_first));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + m_second));
        return unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstFold), firstByte),
                                                        _mm_cmpeq_epi8(_mm_or_si128(b, secondFold), secondByte))));
    };
    const auto found = [&](const unsigned char* base, unsigned mask) {
        for (; mask; mask &= mask - 1) {
            if (isAt(word, base + __builtin_ctz(mask)))
                return true;
        }
        return false;
    };
    if (places >= 16) {
        qsizetype p = 0;
#if defined(__x86_64__)
        if (places >= 64 && hasWideVectors() && scanWide(word, t, places, p))
            return true;
#endif
        for (; p + 32 <= places; p += 32) {
            const unsigned low = candidates(t + p);
            const unsigned high = candidates(t + p + 16);
            if ((low | high) && found(t + p, low | (high << 16)))
                return true;
        }
        if (p + 16 <= places) {
            if (found(t + p, candidates(t + p)))
                return true;
            p += 16;
        }
        // The last block ends at the last place; it may look again at places already seen.
        return p < places && found(t + places - 16, candidates(t + places - 16));
    }
#endif
    // Fewer places than a block, or no vectors.
    for (qsizetype p = 0; p < places; ++p) {
        if ((t[p + m_first] | firstMask) == word.firstByte && (t[p + m_second] | secondMask) == word.secondByte &&
            isAt(word, t + p))
            return true;
    }
    return false;
}
