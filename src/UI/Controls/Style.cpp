/*
 * Computes the fonts, colours and corner shape the controls share, holding no state. Label colours
 * are black or white at reduced opacity, chosen by the dark flag the caller passes in, so they
 * have to be fetched again when the appearance changes.
 */
#include "UI/Controls/Style.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>

QFont Style::systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor Style::primary(bool dark)
{
    return dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

QColor Style::primary(bool dark, qreal opacity)
{
    QColor colour = primary(dark);
    colour.setAlphaF(float(opacity));
    return colour;
}

QColor Style::label(bool dark)
{
    return primary(dark, 0.85);
}

QColor Style::secondaryLabel(bool dark)
{
    return primary(dark, dark ? 0.55 : 0.5);
}

QColor Style::tertiaryLabel(bool dark)
{
    return primary(dark, dark ? 0.25 : 0.26);
}

QColor Style::systemRed(bool dark)
{
    return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor Style::systemGreen()
{
    return QColor(52, 199, 89);
}

QPainterPath Style::continuousRoundedRect(const QRectF& rect, qreal radius)
{
    // Where a corner's curve meets its edges, and how far its control points lie from the corner, in
    // units of the radius; the control distance puts the curve's midpoint where a circular arc's is.
    constexpr qreal reach = 1.28;
    // The cubic's midpoint lies (reach + 3 * control) / 8 from each edge; setting that to 1 -
    // 0.7071 gives a control of about 0.354.
    constexpr qreal control = reach - (4 * reach - 8 * (1 - 0.70710678)) / 3;
    QPainterPath path;
    // Radius 12 gives 15.36, but on a rect 20 high the limit is 10, so two corners cannot overlap
    // along one edge.
    const qreal extent = std::min({radius * reach, rect.width() / 2, rect.height() / 2});
    // With no radius or an empty rect there is no curve to draw.
    if (extent <= 0) {
        path.addRect(rect);
        return path;
    }
    const qreal handle = extent * control / reach;
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + extent, t);
    path.lineTo(r - extent, t);
    path.cubicTo(r - handle, t, r, t + handle, r, t + extent);
    path.lineTo(r, b - extent);
    path.cubicTo(r, b - handle, r - handle, b, r - extent, b);
    path.lineTo(l + extent, b);
    path.cubicTo(l + handle, b, l, b - handle, l, b - extent);
    path.lineTo(l, t + extent);
    path.cubicTo(l, t + handle, l + handle, t, l + extent, t);
    path.closeSubpath();
    return path;
}

void Style::setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // A QLabel draws with its foreground role, text widgets with Text, so both are set. setPalette
    // sends the widget a PaletteChange, so a changeEvent handler that passed its own widget here
    // would be called again.
    palette.setColor(widget->foregroundRole(), colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}
