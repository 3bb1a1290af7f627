/*
 * Splits a search text into lower-cased words and tests them as UTF-8 bytes against an entry's
 * text. The constructor fills the word list, and its order ties the flags that find() appends to
 * the ones the two-argument matches() reads. A query without words matches everything.
 */
#include "Core/SearchQuery.h"

#include <algorithm>

SearchQuery::SearchQuery(const QString& text)
{
    const QString lowered = text.toLower();
    qsizetype start = -1;
    // Runs one step past the end so that a last word without a space after it is closed too: "ab
    // c" closes "ab" at 2 and "c" at 4.
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        const bool space = i == lowered.size() || lowered.at(i).isSpace();
        if (space && start >= 0) {
            m_words.append(SearchToken(QStringView(lowered).mid(start, i - start).toUtf8()));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
}

bool SearchQuery::matches(QByteArrayView text) const
{
    for (const SearchToken& word : m_words) {
        if (!word.isIn(text))
            return false;
    }
    return true;
}

bool SearchQuery::matches(QByteArrayView text, const char* foundElsewhere) const
{
    if (!foundElsewhere)
        return matches(text);
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        if (!foundElsewhere[i] && !m_words.at(i).isIn(text))
            return false;
    }
    return true;
}

void SearchQuery::find(QByteArrayView text, std::vector<char>& flags) const
{
    for (const SearchToken& word : m_words)
        flags.push_back(word.isIn(text) ? 1 : 0);
}

bool SearchQuery::narrows(const SearchQuery& broader) const
{
    // Compared as the bytes that are matched, so what holds for a word's bytes holds for every key.
    for (const SearchToken& wide : broader.m_words) {
        // "foo bar" narrows "foo ba", as "ba" lies inside "bar".
        const bool inside = std::any_of(m_words.begin(), m_words.end(),
                                        [&wide](const SearchToken& word) { return wide.isIn(word.bytes()); });
        if (!inside)
            return false;
    }
    return true;
}
