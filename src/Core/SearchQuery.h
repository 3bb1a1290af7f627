#pragma once

#include "Core/SearchToken.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// A search text as the history matches it: lower-cased words split at whitespace, all of which must occur
// in an entry's lower-cased UTF-8 search key.
class SearchQuery {
public:
    explicit SearchQuery(const QString& text = {});

    bool isEmpty() const { return m_words.isEmpty(); }
    bool matches(QByteArrayView key) const;
    // Whether everything this query matches is matched by `broader` too: each of broader's words lies
    // inside one of these. Typing on at the end of a query, or adding a word, gives such a query.
    bool narrows(const SearchQuery& broader) const;

private:
    QList<SearchToken> m_words;
};
