#include "UI/Controls/WholeTitle.h"

#include <QGridLayout>
#include <QMessageBox>

namespace {
// The frame's own buttons and margins beside the title.
constexpr int kFrameButtons = 120;
} // namespace

int WholeTitle::width(const QWidget& window)
{
    return window.fontMetrics().horizontalAdvance(window.windowTitle()) * 3 / 2 + kFrameButtons;
}

void WholeTitle::fit(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins() + box.contentsMargins();
    const int room = width(box) - margins.left() - margins.right();
    // The box takes the widest of its rows as its width: one more row, empty and this wide.
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
