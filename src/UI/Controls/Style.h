#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class QWidget;

// Fonts by pixel size (one point of the design is one logical pixel) and the label colours of the
// design's system palette, which every view resolves for its own appearance.
class Style {
public:
    Style() = delete;

    static QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);
    // The font of plain body text.
    static constexpr int defaultPixelSize = 13;

    static QColor primary(bool dark); // black in light, white in dark appearance
    static QColor primary(bool dark, qreal opacity);
    static QColor label(bool dark);
    static QColor secondaryLabel(bool dark);
    static QColor tertiaryLabel(bool dark);
    static QColor systemRed(bool dark);
    static QColor systemGreen(); // sRGB (52, 199, 89)

    // A rounded rectangle with continuous corners: each corner eases into its edges over 1.28 × radius
    // instead of meeting them at the end of a circular arc, and bulges about as far as the arc would.
    static QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

    // Sets the colour a label or other text widget draws its text in, leaving its other palette roles
    // inherited so appearance changes still reach it.
    static void setTextColour(QWidget* widget, const QColor& colour);
};
