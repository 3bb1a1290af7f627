/*
 * Draws a row of dots for a fixed page count and index.
 */
#include "UI/Onboarding/Kit/OKPageDots.h"

#include "UI/Onboarding/Kit/OKTheme.h"

#include <QPainter>

OKPageDots::OKPageDots(int index, int count, QWidget* parent) : QWidget(parent), m_index(index), m_count(count)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QSize OKPageDots::sizeHint() const
{
    // Four pages take 4 × 6 + 3 × 5 = 39; the test keeps zero pages from giving a width of -5.
    return QSize(m_count > 0 ? m_count * 6 + (m_count - 1) * 5 : 0, 6);
}

QColor OKPageDots::dotColour(int position) const
{
    return position == m_index ? OKTheme::accent() : OKTheme::primary(*this, 0.2);
}

void OKPageDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_count; ++i) {
        painter.setBrush(dotColour(i));
        // The step of 11 is a dot plus its gap, as in sizeHint().
        painter.drawEllipse(QRectF(i * 11, 0, 6, 6));
    }
}
