#pragma once

#include "Core/SearchToken.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <vector>

// A search text as the history matches it: lower-cased words split at whitespace, all of which must occur in an
// entry's search text, lower-cased (A to Z in the text count as a to z; see SearchToken).
class SearchQuery {
public:
    explicit SearchQuery(const QString& text = {});

    bool isEmpty() const { return m_words.isEmpty(); }
    qsizetype wordCount() const { return m_words.size(); }
    bool matches(QByteArrayView text) const;
    // Whether each word occurs in the text or was found elsewhere: `foundElsewhere` holds one flag a word, in
    // order (null: none was).
    bool matches(QByteArrayView text, const char* foundElsewhere) const;
    // Appends one flag a word, in order: whether it occurs in the text.
    void find(QByteArrayView text, std::vector<char>& flags) const;
    // Whether everything this query matches is matched by `broader` too: each of broader's words lies
    // inside one of these. Typing on at the end of a query, or adding a word, gives such a query.
    bool narrows(const SearchQuery& broader) const;

private:
    QList<SearchToken> m_words;
};
