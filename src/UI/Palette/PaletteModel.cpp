/*
 * Keeps the palette's query, filter, selection and visible list in step with the history store.
 * Query and filter setters refresh at once, while store changes are gathered and refreshed on a
 * later turn of the event loop. Both paths end in refresh, which searches, replaces the list,
 * settles the selection and then emits. Sharing the store's item list doubles as the change check,
 * for narrowing an earlier search and for reusing the chip counts.
 */
#include "UI/Palette/PaletteModel.h"

#include "Core/HistoryStore.h"
#include "Platform/Clock.h"

#include <QMetaObject>

#include <algorithm>

std::optional<ClipKind> PaletteModel::Filter::clipKind() const
{
    if (m_case != Case::kind)
        return std::nullopt;
    return m_kind;
}

const QList<PaletteModel::Filter>& PaletteModel::Filter::cycle()
{
    static const QList<Filter> order{Filter::all(),
                                     Filter::kind(ClipKind::text),
                                     Filter::kind(ClipKind::image),
                                     Filter::kind(ClipKind::link),
                                     Filter::kind(ClipKind::file),
                                     Filter::kind(ClipKind::color),
                                     Filter::pinned()};
    return order;
}

bool PaletteModel::Filter::operator==(const Filter& other) const
{
    if (m_case != other.m_case)
        return false;
    // The stored kind counts only for Case::kind; the other two cases carry a filler value that
    // must not affect equality.
    return m_case != Case::kind || m_kind == other.m_kind;
}

PaletteModel::PaletteModel(HistoryStore& store, const Clock& clock, QObject* parent)
    : QObject(parent), m_store(store), m_now(clock.now())
{
    // History changes arrive on a later turn of the main loop; a burst of them costs one refresh.
    connect(&m_store, &HistoryStore::itemsChanged, this, &PaletteModel::scheduleHistoryRefresh);
    refresh(true);
}

void PaletteModel::scheduleHistoryRefresh()
{
    if (m_historyRefreshPending)
        return;
    m_historyRefreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so a store change that arrives while it runs can queue
            // another one.
            m_historyRefreshPending = false;
            refresh(true);
        },
        Qt::QueuedConnection);
}

void PaletteModel::setQuery(const QString& query)
{
    const bool changed = query != m_query;
    m_query = query;
    // Clearing the text leaves the flag set: a search that was typed and then deleted still counts
    // as used.
    if (!query.isEmpty())
        m_searchUsedThisSession = true;
    if (changed)
        emit queryChanged();
    refresh(false);
}

void PaletteModel::setFilter(const Filter& filter)
{
    const bool changed = !(filter == m_filter);
    m_filter = filter;
    if (changed)
        emit filterChanged();
    refresh(false);
}

void PaletteModel::setSelectedID(const std::optional<QUuid>& id)
{
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    emit selectedIDChanged();
}

std::optional<ClipItem> PaletteModel::selectedItem() const
{
    if (const std::optional<qsizetype> index = selectionIndex())
        return m_visible.at(*index);
    return std::nullopt;
}

std::optional<qsizetype> PaletteModel::selectionIndex() const
{
    if (!m_selectedID)
        return std::nullopt;
    for (qsizetype i = 0; i < m_visible.size(); ++i) {
        if (m_visible.at(i).id == *m_selectedID)
            return i;
    }
    return std::nullopt;
}

void PaletteModel::setFocusRequestID(int id)
{
    if (id == m_focusRequestID)
        return;
    m_focusRequestID = id;
    emit focusRequestIDChanged();
}

void PaletteModel::setNow(const QDateTime& now)
{
    if (now == m_now)
        return;
    m_now = now;
    emit nowChanged();
}

void PaletteModel::refresh(bool keepSelection)
{
    const bool pinnedOnly = m_filter.which() == Filter::Case::pinned;
    const std::optional<ClipKind> kind = m_filter.clipKind();
    SearchQuery query(m_query);
    // The store's list is shared while it stays unchanged; any change to it makes a new one.
    const bool narrower = m_visible.items().isSharedWith(m_store.items()) && kind == m_searchedKind &&
                          pinnedOnly == m_searchedPinnedOnly && query.narrows(m_searched);
    QList<qsizetype> positions =
        m_store.searchPositions(query, kind, pinnedOnly, narrower ? &m_visible.positions() : nullptr);
    // The search may read the old positions through a pointer into m_visible, so the list is
    // replaced only after the search has returned.
    m_visible = Entries(m_store.items(), std::move(positions));
    m_searched = std::move(query);
    m_searchedKind = kind;
    m_searchedPinnedOnly = pinnedOnly;
    // The selection is settled before anyone hears of the new list, so listeners never see a stale one.
    const std::optional<QUuid> before = m_selectedID;
    // selectionIndex looks in the new list here, so a kept selection is one that survived the
    // search. An empty list clears the selection.
    if (!(keepSelection && selectionIndex()))
        m_selectedID = m_visible.isEmpty() ? std::nullopt : std::optional<QUuid>(m_visible.first().id);
    emit visibleChanged();
    if (m_selectedID != before)
        emit selectedIDChanged();
}

void PaletteModel::moveSelection(int by)
{
    if (m_visible.isEmpty())
        return;
    // Without a selection current is -1, so a step of 1 lands on row 0, and a step of -1 gives -2,
    // which is clamped to 0. In a list of 5, a step of 4 from row 3 gives 7, clamped to 4.
    const qsizetype current = selectionIndex().value_or(-1);
    const qsizetype target = std::clamp<qsizetype>(current + by, 0, m_visible.size() - 1);
    setSelectedID(m_visible.at(target).id);
}

void PaletteModel::cycleFilter(bool forward)
{
    const QList<Filter>& order = Filter::cycle();
    const qsizetype found = order.indexOf(m_filter);
    const qsizetype i = found < 0 ? 0 : found;
    // Stepping back is done as size - 1 steps forward, which keeps the remainder from going
    // negative. With 7 chips, going back from index 0 gives (0 + 6) % 7 = 6, the pinned chip.
    const qsizetype step = forward ? 1 : order.size() - 1;
    setFilter(order.at((i + step) % order.size()));
}

int PaletteModel::count(const Filter& filter) const
{
    const QList<ClipItem>& items = m_store.items();
    // Holding a share of the counted list forces the store to detach when it edits its own, so
    // shared data means the counts are still right.
    if (!m_counted.isSharedWith(items)) {
        m_counted = items;
        m_kindCounts.fill(0);
        m_pinnedCount = 0;
        for (const ClipItem& item : items) {
            ++m_kindCounts.at(std::size_t(item.kind));
            m_pinnedCount += item.pinned ? 1 : 0;
        }
    }
    switch (filter.which()) {
    case Filter::Case::all:
        return int(items.size());
    case Filter::Case::pinned:
        return m_pinnedCount;
    case Filter::Case::kind:
        break;
    }
    return m_kindCounts.at(std::size_t(*filter.clipKind()));
}
