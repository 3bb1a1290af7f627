#pragma once

#include <QRectF>

class QPainter;
class QPalette;
class QWidget;

// The keyboard focus of a control drawn by hand, as this desktop's style shows it on its own controls: the
// control's outline in the palette's highlight colour, once the focus has moved by keyboard in its window (a
// click alone shows none, as the style's push buttons do).
class FocusRing {
public:
    FocusRing() = delete;

    static constexpr qreal width = 2;

    // Whether the widget shows its focus now.
    static bool shown(const QWidget& widget);
    // When the widget shows its focus: a ring along the inside of the rounded rectangle, and inside the ring a
    // hairline of the base colour, so the ring stands out from a fill of its own hue (a selected row, a filled
    // button, a switch that is on). Paint it last.
    static void paint(QPainter& painter, const QWidget& widget, const QRectF& outline, qreal radius);
    // The same ring whenever asked, in the palette's colours: for parts of a control that keep their own
    // focus, such as the current row of a list.
    static void draw(QPainter& painter, const QPalette& palette, const QRectF& outline, qreal radius);
};
