/*
 * Paints the chip in three layers, each over the last: the gradient, the centred white symbol and
 * a thin translucent border.
 */
#include "UI/Settings/IconChip.h"

#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"

#include <QLinearGradient>
#include <QPainter>

IconChip::IconChip(const QString& systemName, const QList<QColor>& colors, QWidget* parent)
    : QWidget(parent), m_systemName(systemName), m_colors(colors)
{
    setFixedSize(side, side);
}

void IconChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QPainterPath shape = Style::continuousRoundedRect(bounds, 6);
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    // Spreads the colours evenly from top to bottom: three get the stops 0, 0.5 and 1. A single
    // colour is handled apart, as it would divide by zero.
    for (int i = 0; i < m_colors.size(); ++i)
        gradient.setColorAt(m_colors.size() == 1 ? 0 : qreal(i) / (m_colors.size() - 1), m_colors[i]);
    painter.fillPath(shape, gradient);
    const int symbol = Symbols::side(13);
    const QRectF symbolRect((width() - symbol) / 2.0, (height() - symbol) / 2.0, symbol, symbol);
    Symbols::paint(painter, symbolRect, m_systemName, QFont::DemiBold, Qt::white);
    // The border lies inside the chip's edge.
    painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.18)), 0.5));
    painter.setBrush(Qt::NoBrush);
    // Half of the 0.5 pen falls outside its path, so the path is inset by 0.25 and its radius
    // reduced from 6 to 5.75.
    painter.drawPath(Style::continuousRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), 5.75));
}
