#pragma once

#include <QPainterPath>
#include <QRectF>

// The palette's outline: a rectangle with its own radius for the two top and the two bottom corners.
// Each radius is limited to half the width (never by the height); a radius of 0 gives square corners.
struct BottomRoundedShape {
    qreal radius = 0;    // bottom corners
    qreal topRadius = 0; // top corners

    QPainterPath path(const QRectF& rect) const;
};
