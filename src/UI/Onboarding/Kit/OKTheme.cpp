/*
 * Supplies fixed accent colours and tints that depend on whether a widget's palette is dark, and
 * paints the row background from those tints.
 */
#include "UI/Onboarding/Kit/OKTheme.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QPainter>
#include <QWidget>

const QColor& OKTheme::accent()
{
    static const QColor colour(10, 132, 255);
    return colour;
}

const QColor& OKTheme::green()
{
    static const QColor colour(5, 150, 105);
    return colour;
}

QColor OKTheme::primary(const QWidget& widget, qreal opacity)
{
    return Style::primary(isDark(widget.palette()), opacity);
}

QColor OKTheme::rowFill(const QWidget& widget)
{
    return primary(widget, 0.05);
}

QColor OKTheme::rowStroke(const QWidget& widget)
{
    return primary(widget, 0.07);
}

void OKTheme::rowBackground(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QWidget& widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Style::continuousRoundedRect(rect, cornerRadius), rowFill(widget));
    painter.setPen(QPen(rowStroke(widget), 0.5));
    // The 0.5 pen is centred on its path, so moving the path in by 0.25 keeps the stroke within
    // the rectangle. The radius shrinks equally, for example from 10 to 9.75, to follow the fill's
    // corners.
    painter.drawPath(Style::continuousRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius - 0.25));
    painter.restore();
}
