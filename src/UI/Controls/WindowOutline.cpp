#include "UI/Controls/WindowOutline.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

void WindowOutline::cut(QWidget& content, const QPainterPath& outline)
{
    QWidget* host = content.window();
    if (host == &content || host->size() != content.size())
        return;
    host->setMask(QRegion(outline.toFillPolygon().toPolygon()));
}
