#pragma once

#include "Core/ClipItem.h"
#include "Core/ClipKind.h"
#include "Core/SearchQuery.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

class Clock;
class HistoryStore;

// The state behind the palette window: search text, filter chip, the entries shown, the selection, the
// focus requests and the clock of the rows' relative times. It follows the history store for the whole
// run, also while the palette is hidden. Main thread only.
class PaletteModel : public QObject {
    Q_OBJECT
public:
    // One filter chip: every entry, the entries of one kind, or the pinned ones.
    class Filter {
    public:
        enum class Case { all, kind, pinned };

        static Filter all() { return Filter(Case::all, ClipKind::text); }
        static Filter kind(ClipKind k) { return Filter(Case::kind, k); }
        static Filter pinned() { return Filter(Case::pinned, ClipKind::text); }

        Case which() const { return m_case; }
        // The chip's kind; none unless which() is Case::kind.
        std::optional<ClipKind> clipKind() const;

        // The order of the chips and of the Tab key: all, the five kinds in declaration order, pinned.
        static const QList<Filter>& cycle();

        bool operator==(const Filter& other) const;

    private:
        Filter(Case c, ClipKind k) : m_case(c), m_kind(k) {}
        Case m_case;
        ClipKind m_kind;
    };

    // The entries shown, in display order: positions in the history list as it was when searched. That
    // list is shared with the store, not copied, so a refresh copies no entries.
    class Entries {
    public:
        class const_iterator {
        public:
            const_iterator(const Entries& entries, qsizetype at) : m_entries(&entries), m_at(at) {}
            const ClipItem& operator*() const { return m_entries->at(m_at); }
            const ClipItem* operator->() const { return &m_entries->at(m_at); }
            const_iterator& operator++()
            {
                ++m_at;
                return *this;
            }
            bool operator==(const const_iterator& other) const = default;

        private:
            const Entries* m_entries;
            qsizetype m_at;
        };

        Entries() = default;
        Entries(QList<ClipItem> items, QList<qsizetype> positions)
            : m_items(std::move(items)), m_positions(std::move(positions))
        {
        }

        qsizetype size() const { return m_positions.size(); }
        bool isEmpty() const { return m_positions.isEmpty(); }
        const ClipItem& at(qsizetype i) const { return m_items.at(m_positions.at(i)); }
        const ClipItem& operator[](qsizetype i) const { return at(i); }
        const ClipItem& first() const { return at(0); }
        const_iterator begin() const { return const_iterator(*this, 0); }
        const_iterator end() const { return const_iterator(*this, size()); }

        // The history list searched, and where each entry shown stands in it.
        const QList<ClipItem>& items() const { return m_items; }
        const QList<qsizetype>& positions() const { return m_positions; }

    private:
        QList<ClipItem> m_items;
        QList<qsizetype> m_positions;
    };

    // Follows store.itemsChanged; `now` starts at clock's current time.
    PaletteModel(HistoryStore& store, const Clock& clock, QObject* parent = nullptr);

    const QString& query() const { return m_query; }
    // Always refreshes without keeping the selection; a non-empty text marks the search as used.
    void setQuery(const QString& query);

    Filter filter() const { return m_filter; }
    // Always refreshes without keeping the selection, also when the filter stays the same.
    void setFilter(const Filter& filter);

    const Entries& visible() const { return m_visible; }

    std::optional<QUuid> selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid>& id);
    // The visible entry with the selected identifier, if any.
    std::optional<ClipItem> selectedItem() const;

    int focusRequestID() const { return m_focusRequestID; }
    void setFocusRequestID(int id);

    QDateTime now() const { return m_now; }
    void setNow(const QDateTime& now);

    // Whether a non-empty query was set since the controller last reset the flag.
    bool searchUsedThisSession() const { return m_searchUsedThisSession; }
    void setSearchUsedThisSession(bool used) { m_searchUsedThisSession = used; }

    // Recomputes the visible list from the store's search; keepSelection keeps a selected entry that is
    // still visible, otherwise the first visible entry is selected.
    void refresh(bool keepSelection);
    // Moves by a signed step, clamped to the list; with nothing selected the start is just before the first.
    void moveSelection(int by);
    void cycleFilter(bool forward);
    // How many history entries a chip stands for, whatever the query.
    int count(const Filter& filter) const;

signals:
    void queryChanged();
    void filterChanged();
    // After every refresh.
    void visibleChanged();
    void selectedIDChanged();
    void focusRequestIDChanged();
    void nowChanged();

private:
    std::optional<qsizetype> selectionIndex() const;
    void scheduleHistoryRefresh();

    HistoryStore& m_store;
    QString m_query;
    Filter m_filter = Filter::all();
    Entries m_visible;
    // What m_visible was searched with: a query that narrows it, with the same filter over the same
    // history, only looks at the entries it shows. Typing on looks at fewer entries with each character.
    SearchQuery m_searched;
    std::optional<ClipKind> m_searchedKind;
    bool m_searchedPinnedOnly = false;
    // The chips' counts, made once per history list; the chips show them after every refresh.
    mutable QList<ClipItem> m_counted;
    mutable std::array<int, 5> m_kindCounts{};
    mutable int m_pinnedCount = 0;
    std::optional<QUuid> m_selectedID;
    int m_focusRequestID = 0;
    QDateTime m_now;
    bool m_searchUsedThisSession = false;
    bool m_historyRefreshPending = false;
};
