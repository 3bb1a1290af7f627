#include "UI/Controls/BottomRoundedShape.h"

#include <algorithm>

QPainterPath BottomRoundedShape::path(const QRectF& r) const
{
    const qreal t = std::min(topRadius, r.width() / 2);
    const qreal b = std::min(radius, r.width() / 2);
    // Qt's arcTo counts angles anticlockwise with y growing downwards, so a clockwise quarter turn is a
    // sweep of -90 degrees starting at the negated angle.
    QPainterPath path;
    path.moveTo(r.left() + t, r.top());
    path.lineTo(r.right() - t, r.top());
    if (t > 0)
        path.arcTo(QRectF(r.right() - 2 * t, r.top(), 2 * t, 2 * t), 90, -90);
    path.lineTo(r.right(), r.bottom() - b);
    if (b > 0)
        path.arcTo(QRectF(r.right() - 2 * b, r.bottom() - 2 * b, 2 * b, 2 * b), 0, -90);
    path.lineTo(r.left() + b, r.bottom());
    if (b > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * b, 2 * b, 2 * b), 270, -90);
    path.lineTo(r.left(), r.top() + t);
    if (t > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * t, 2 * t), 180, -90);
    path.closeSubpath();
    return path;
}
