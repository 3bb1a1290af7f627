/*
 * Paints a rounded gradient panel and lays one content widget over it. The height is rounded and
 * fixed at construction, while the width follows the parent's layout.
 */
#include "UI/Onboarding/Kit/OKDemoCanvas.h"

#include "UI/Controls/Style.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

OKDemoCanvas::OKDemoCanvas(qreal height, QWidget* content, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(int(std::round(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layer = new QVBoxLayout(this);
    layer->setContentsMargins(0, 0, 0, 0);
    // Centred, unless the content asks for the whole width.
    const bool wide = content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    // Leaving out the horizontal flag lets the layout stretch the content; AlignCenter would hold
    // it to its size hint. Adding it also makes the canvas its parent.
    layer->addWidget(content, 0, wide ? Qt::AlignVCenter : Qt::AlignCenter);
}

void OKDemoCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, QColor::fromRgbF(0.23f, 0.36f, 0.63f));
    gradient.setColorAt(1, QColor::fromRgbF(0.42f, 0.31f, 0.66f));
    painter.fillPath(Style::continuousRoundedRect(box, 10), gradient);
}
