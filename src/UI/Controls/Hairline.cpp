#include "UI/Controls/Hairline.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QPainter>

Hairline::Hairline(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
{
    // Half a point wide is one device pixel at most scales; a logical pixel is the thinnest line Qt lays out.
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Style::primary(isDark(palette()), 0.08));
}
