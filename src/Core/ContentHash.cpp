#include "Core/ContentHash.h"

#include <cstring>

namespace {
int lowerHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

ContentHash ContentHash::fromText(QByteArrayView text)
{
    ContentHash hash;
    if (text.size() == 64) {
        hash.m_isDigest = true;
        for (int i = 0; i < 32 && hash.m_isDigest; ++i) {
            const int high = lowerHexValue(text[2 * i]);
            const int low = lowerHexValue(text[2 * i + 1]);
            hash.m_isDigest = high >= 0 && low >= 0;
            hash.m_digest[size_t(i)] = static_cast<unsigned char>(high * 16 + low);
        }
    }
    if (!hash.m_isDigest) {
        hash.m_digest = {};
        hash.m_other = text.toByteArray();
    }
    return hash;
}

ContentHash ContentHash::fromDigest(QByteArrayView digest)
{
    Q_ASSERT(digest.size() == 32);
    ContentHash hash;
    hash.m_isDigest = true;
    std::memcpy(hash.m_digest.data(), digest.data(), 32);
    return hash;
}

void ContentHash::appendDigest(QByteArray& out) const
{
    Q_ASSERT(m_isDigest);
    static const char hex[] = "0123456789abcdef";
    const qsizetype start = out.size();
    out.resize(start + 64);
    char* d = out.data() + start;
    for (const unsigned char byte : m_digest) {
        *d++ = hex[byte >> 4];
        *d++ = hex[byte & 0xF];
    }
}

QByteArray ContentHash::toUtf8() const
{
    if (!m_isDigest)
        return m_other;
    QByteArray text;
    appendDigest(text);
    return text;
}

QString ContentHash::toString() const
{
    return QString::fromUtf8(toUtf8());
}
