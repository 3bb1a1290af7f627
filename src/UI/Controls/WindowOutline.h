#pragma once

class QPainterPath;
class QWidget;

namespace WindowOutline {
// Cuts the window that `content` fills to `outline` (in the content's coordinates), with hard edges.
// Without a compositing manager a see-through pixel of a translucent window shows black; the cut keeps
// such pixels out whether or not one runs. Does nothing while `content` does not fill its window.
void cut(QWidget& content, const QPainterPath& outline);
} // namespace WindowOutline
