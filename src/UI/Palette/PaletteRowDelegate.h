#pragma once

#include "UI/Palette/PaletteRow.h"

#include <QStyledItemDelegate>

class PaletteModel;

// Paints the palette's list rows from the palette model; the list asks only for the rows in view.
class PaletteRowDelegate : public QStyledItemDelegate {
public:
    PaletteRowDelegate(PaletteModel& model, const PaletteSources& sources, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Space between two rows.
    static constexpr int spacing = 1;

private:
    PaletteModel& m_model;
    PaletteSources m_sources;
};
