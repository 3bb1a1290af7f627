/*
 * Presents the palette model's entries to Qt's item views without a copy of its own. Row counts,
 * titles and lookups read the current list on each call, and a model reset follows each new list.
 */
#include "UI/Palette/PaletteListModel.h"

#include "UI/Palette/PaletteModel.h"

PaletteListModel::PaletteListModel(PaletteModel& model, QObject* parent) : QAbstractListModel(parent), m_model(model)
{
    // A new list is announced after the fact; the reset tells the view to drop every row it built.
    connect(&m_model, &PaletteModel::visibleChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int PaletteListModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a flat list have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_model.visible().size());
}

QVariant PaletteListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_model.visible().size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_model.visible().at(index.row()).displayTitle();
    return {};
}

QModelIndex PaletteListModel::indexOf(const QUuid& id) const
{
    // A linear search from the top; the first match wins.
    const PaletteModel::Entries& visible = m_model.visible();
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (visible.at(i).id == id)
            return index(int(i));
    }
    return {};
}
