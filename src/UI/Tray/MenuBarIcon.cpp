/*
 * Draws the tray glyph from a vector path, so each size is rendered afresh instead of scaled from
 * a bitmap. image() strokes the path at one size, in the given ink and with an opacity set by the
 * state, and icon() collects several such images.
 */
#include "UI/Tray/MenuBarIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {
// Laid out in a 20 × 20 unit square, y downwards.
QPainterPath clipPath()
{
    // An open line from (12.25, 7.25) to (16.25, 12.25); it is meant to be stroked, not filled.
    QPainterPath path(QPointF(12.25, 7.25));
    path.lineTo(6.75, 12.75);
    path.cubicTo(6.1212, 13.4454, 6.1484, 14.5258, 6.8113, 15.1887);
    path.cubicTo(7.4742, 15.8516, 8.5546, 15.8788, 9.25, 15.25);
    path.lineTo(15.75, 8.75);
    path.cubicTo(16.9843, 7.5157, 16.9843, 5.4843, 15.75, 4.25);
    path.cubicTo(14.5157, 3.0157, 12.4843, 3.0157, 11.25, 4.25);
    path.lineTo(4.75, 10.75);
    path.cubicTo(3.0875, 12.5536, 3.1451, 15.3859, 4.8796, 17.1204);
    path.cubicTo(6.6141, 18.8549, 9.4464, 18.9125, 11.25, 17.25);
    path.lineTo(16.25, 12.25);
    return path;
}
} // namespace

namespace MenuBarIcon {
QImage image(State state, int side, const QColor& ink)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before painting.
    image.fill(Qt::transparent);
    QColor colour = ink;
    // The state's opacity replaces any alpha the ink had.
    colour.setAlphaF(state == State::paused ? 0.45f : 1.0f);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // 16 points to the side, and the 20-unit path at 0.8 of a point per unit.
    painter.scale(side / 16.0 * 0.8, side / 16.0 * 0.8);
    QPen pen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clipPath());
    return image;
}

QIcon icon(State state, const QColor& ink)
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(image(state, side, ink)));
    return icon;
}
} // namespace MenuBarIcon
