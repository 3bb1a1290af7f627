#include "Core/SearchToken.h"

#include <cstring>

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
// The rarest byte is still about as common as the most frequent letters: memchr would stop everywhere.
constexpr int kTooCommon = 26;
} // namespace

SearchToken::SearchToken(QByteArray utf8) : m_bytes(std::move(utf8))
{
    int best = 1000;
    for (qsizetype i = 0; i < m_bytes.size(); ++i) {
        const int score = commonness(static_cast<unsigned char>(m_bytes.at(i)));
        if (score < best) {
            best = score;
            m_rareIndex = i;
        }
    }
    m_useMemmem = best >= kTooCommon;
}

bool SearchToken::isIn(QByteArrayView text) const
{
    const qsizetype m = m_bytes.size();
    if (m == 0)
        return true;
    if (text.size() < m)
        return false;
    if (m_useMemmem)
        return memmem(text.data(), size_t(text.size()), m_bytes.constData(), size_t(m)) != nullptr;

    const char rare = m_bytes.at(m_rareIndex);
    const char* p = text.data() + m_rareIndex;
    // The last place where the rare byte can stand with the whole word still inside the text.
    const char* const last = text.data() + text.size() - (m - m_rareIndex);
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, rare, size_t(last - p + 1)));
        if (!p)
            return false;
        if (std::memcmp(p - m_rareIndex, m_bytes.constData(), size_t(m)) == 0)
            return true;
        ++p;
    }
    return false;
}
