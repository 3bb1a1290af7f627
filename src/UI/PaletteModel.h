#pragma once

#include "Core/ClipItem.h"
#include "Core/ClipKind.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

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

    // Follows store.itemsChanged; `now` starts at clock's current time.
    PaletteModel(HistoryStore& store, const Clock& clock, QObject* parent = nullptr);

    const QString& query() const { return m_query; }
    // Always refreshes without keeping the selection; a non-empty text marks the search as used.
    void setQuery(const QString& query);

    Filter filter() const { return m_filter; }
    // Always refreshes without keeping the selection, also when the filter stays the same.
    void setFilter(const Filter& filter);

    const QList<ClipItem>& visible() const { return m_visible; }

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
    QList<ClipItem> m_visible;
    std::optional<QUuid> m_selectedID;
    int m_focusRequestID = 0;
    QDateTime m_now;
    bool m_searchUsedThisSession = false;
    bool m_historyRefreshPending = false;
};
