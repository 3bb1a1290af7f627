/*
 * Draws a bare title in a given colour, sized from its font with the margin on all four sides.
 */
#include "UI/Controls/PlainTextButton.h"

#include "UI/Controls/FocusRing.h"

#include <QPainter>

PlainTextButton::PlainTextButton(const QColor& colour, const QFont& font, QWidget* parent)
    : QAbstractButton(parent), m_colour(colour)
{
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PlainTextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A title measuring 40 × 15 gives 46 × 21.
    return {metrics.horizontalAdvance(text()) + 2 * margin, metrics.height() + 2 * margin};
}

QSize PlainTextButton::minimumSizeHint() const
{
    return sizeHint();
}

void PlainTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor colour = m_colour;
    if (isDown())
        colour.setAlphaF(0.6f);
    painter.setFont(font());
    painter.setPen(colour);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    FocusRing::paint(painter, *this, rect(), 4);
}
