#include "Core/SearchIndex.h"

#include "Core/Utf8.h"

namespace {
// The lower-cased UTF-8 form of a text. ASCII, most of any history, is lowered here at once; every other
// run goes through Qt's full case mapping.
QByteArray lowerUtf8(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t* run = p;
        while (p < end && *p < 0x80)
            ++p;
        const qsizetype start = out.size();
        out.resize(start + (p - run));
        char* d = out.data() + start;
        for (const char16_t* c = run; c < p; ++c)
            *d++ = char(*c >= u'A' && *c <= u'Z' ? *c + (u'a' - u'A') : *c);
        run = p;
        while (p < end && *p >= 0x80)
            ++p;
        if (p > run)
            out += QStringView(run, p).toString().toLower().toUtf8();
    }
    return out;
}

// Whether lower-casing changes anything in the UTF-8 text beyond A to Z: only its runs of other characters
// need a look.
bool lowersBeyondAscii(QByteArrayView utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p < end) {
        while (p < end && *p < 0x80)
            ++p;
        const auto* run = p;
        while (p < end && *p >= 0x80)
            ++p;
        if (p > run) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(run), p - run);
            if (text.toLower() != text)
                return true;
        }
    }
    return false;
}
} // namespace

qint32 SearchIndex::sourceOf(const std::optional<QString>& name)
{
    if (!name)
        return -1;
    const auto found = m_sources.constFind(*name);
    if (found != m_sources.cend())
        return *found;
    const auto index = qint32(m_sourceNames.size());
    m_sourceNames.append(lowerUtf8(*name));
    m_sources.insert(*name, index);
    return index;
}

void SearchIndex::insert(qsizetype at, const ClipItem& item)
{
    Key key;
    if (item.colorHex || item.fileURLs || (item.text && lowersBeyondAscii(*item.text)))
        key.lowered = lowerUtf8(item.searchText());
    else
        key.source = sourceOf(item.sourceAppName);
    m_keys.insert(at, std::move(key));
}

SearchIndex::Matcher::Matcher(const SearchIndex& index, const SearchQuery& query) : m_index(index), m_query(query)
{
    if (query.isEmpty())
        return;
    m_inSource.reserve(size_t(index.m_sourceNames.size() * query.wordCount()));
    for (const QByteArray& name : index.m_sourceNames)
        query.find(name, m_inSource);
}
