#include "UI/Palette/PaletteRowDelegate.h"

#include "UI/Controls/Appearance.h"
#include "UI/Palette/PaletteModel.h"

#include <QPainter>
#include <QWidget>

PaletteRowDelegate::PaletteRowDelegate(PaletteModel& model, const PaletteSources& sources, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_sources(sources)
{
}

void PaletteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const PaletteModel::Entries& visible = m_model.visible();
    if (index.row() < 0 || index.row() >= visible.size())
        return;
    const ClipItem& item = visible.at(index.row());
    // The list itself is see-through; the window it sits in carries the appearance.
    const bool dark = isDark(option.widget ? option.widget->window()->palette() : option.palette);
    const PaletteRow row(item, index.row(), m_model.selectedID() == item.id, m_model.now());
    // Each slot holds the row and the gap below it.
    const QRect rect(option.rect.left(), option.rect.top(), option.rect.width(), PaletteRow::height);
    row.paint(*painter, rect, m_sources, dark);
}

QSize PaletteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), PaletteRow::height + spacing);
}
