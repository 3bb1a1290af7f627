#pragma once

#include "Core/ClipItem.h"
#include "Core/SearchQuery.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// What search needs of each history entry beyond the entry itself, kept parallel to the store's list. Most
// entries need nothing but their text, which the query scans with A to Z folded to a to z, and the index of their
// source application's name, lower-cased once for all entries from it. Only an entry with a colour or files, or
// with characters other than A to Z that lower-casing changes, keeps a lower-cased copy of its search text.
class SearchIndex {
public:
    void insert(qsizetype at, const ClipItem& item);
    void append(const ClipItem& item) { insert(m_keys.size(), item); }
    void remove(qsizetype at) { m_keys.removeAt(at); }
    void move(qsizetype from, qsizetype to) { m_keys.move(from, to); }
    void reserve(qsizetype size) { m_keys.reserve(size); }

    // One query over the entries the index was built from.
    class Matcher {
    public:
        Matcher(const SearchIndex& index, const SearchQuery& query);
        // Called for every entry of every search: kept inline.
        bool matches(qsizetype at, const ClipItem& item) const
        {
            if (m_query.isEmpty())
                return true;
            const Key& key = m_index.m_keys[at];
            if (!key.lowered.isNull())
                return m_query.matches(key.lowered);
            const QByteArrayView text = item.text ? QByteArrayView(*item.text) : QByteArrayView();
            return m_query.matches(text,
                                   key.source < 0 ? nullptr : m_inSource.data() + key.source * m_query.wordCount());
        }

    private:
        const SearchIndex& m_index;
        const SearchQuery& m_query;
        // Whether each word occurs in each source name: one row a source, one flag a word.
        std::vector<char> m_inSource;
    };

private:
    struct Key {
        QByteArray lowered; // null unless the entry needs it
        qint32 source = -1; // in m_sourceNames
    };
    qint32 sourceOf(const std::optional<QString>& name);

    QList<Key> m_keys;
    QList<QByteArray> m_sourceNames; // lower-cased UTF-8
    QHash<QString, qint32> m_sources;
};
