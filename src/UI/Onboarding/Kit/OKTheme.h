#pragma once

#include <QColor>

class QPainter;
class QRectF;
class QWidget;

// The kit's own colours. Primary is black in light and white in dark appearance, as the widget shows.
class OKTheme {
public:
    OKTheme() = delete;

    static const QColor& accent(); // sRGB (10, 132, 255)
    static const QColor& green();  // sRGB (5, 150, 105)
    static QColor primary(const QWidget& widget, qreal opacity = 1.0);
    static QColor rowFill(const QWidget& widget);   // primary at 0.05
    static QColor rowStroke(const QWidget& widget); // primary at 0.07
    // A continuous-corner rounded rectangle in rowFill with a 0.5-point rowStroke border inside its edge.
    static void rowBackground(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QWidget& widget);
};
