#include "UI/Controls/RowDivider.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QPainter>

RowDivider::RowDivider(QWidget* parent) : QWidget(parent)
{
    // Half a pixel of line; the widget needs one whole pixel to hold it.
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(16, 0, width() - 16, 0.5), Style::primary(isDark(palette()), 0.08));
}
