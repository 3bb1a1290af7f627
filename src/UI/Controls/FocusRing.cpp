#include "UI/Controls/FocusRing.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

bool FocusRing::shown(const QWidget& widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void FocusRing::paint(QPainter& painter, const QWidget& widget, const QRectF& outline, qreal radius)
{
    if (shown(widget))
        draw(painter, widget.palette(), outline, radius);
}

void FocusRing::draw(QPainter& painter, const QPalette& palette, const QRectF& outline, qreal radius)
{
    const auto inset = [&](qreal by) {
        return std::pair(outline.adjusted(by, by, -by, -by), std::max<qreal>(0, radius - by));
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const auto [ring, ringRadius] = inset(width / 2);
    painter.setPen(QPen(palette.color(QPalette::Highlight), width));
    painter.drawRoundedRect(ring, ringRadius, ringRadius);
    const auto [gap, gapRadius] = inset(width + 0.5);
    painter.setPen(QPen(palette.color(QPalette::Base), 1));
    painter.drawRoundedRect(gap, gapRadius, gapRadius);
    painter.restore();
}
