/*
 * Fills the rounded background first and then lets QLabel draw its text over it.
 */
#include "UI/Controls/CapsuleLabel.h"

#include <QPainter>

CapsuleLabel::CapsuleLabel(qreal cornerRadius, int horizontalPadding, QWidget* parent)
    : QLabel(parent), m_cornerRadius(cornerRadius)
{
    setTextFormat(Qt::PlainText);
    setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
}

void CapsuleLabel::setFill(const QColor& fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void CapsuleLabel::paintEvent(QPaintEvent* event)
{
    {
        // The block ends this painter before QLabel opens its own, as a widget takes one active
        // painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    }
    QLabel::paintEvent(event);
}
