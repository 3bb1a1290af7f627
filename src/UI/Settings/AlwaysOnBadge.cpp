/*
 * Paints a rounded, tinted background and lets QLabel draw its plain text on top.
 */
#include "UI/Settings/AlwaysOnBadge.h"

#include "UI/Controls/Style.h"

#include <QPainter>

AlwaysOnBadge::AlwaysOnBadge(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(Style::systemFont(11, QFont::Bold));
    setContentsMargins(10, 4, 10, 4);
    setAlignment(Qt::AlignCenter);
    // Keeps layouts from stretching the capsule beyond its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Style::setTextColour(this, colour());
}

QColor AlwaysOnBadge::colour()
{
    return {5, 150, 105};
}

void AlwaysOnBadge::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QLabel opens its own; a widget can have only
        // one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = colour();
        fill.setAlphaF(0.14f);
        const qreal radius = height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QLabel::paintEvent(event);
}
