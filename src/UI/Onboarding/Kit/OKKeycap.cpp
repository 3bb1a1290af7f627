/*
 * Draws a short key text centred in a rounded, outlined cap whose width comes from the measured
 * text.
 */
#include "UI/Onboarding/Kit/OKKeycap.h"

#include "UI/Controls/Style.h"
#include "UI/Onboarding/Kit/OKTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

OKKeycap::OKKeycap(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setFont(Style::systemFont(12, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OKKeycap::sizeHint() const
{
    const qreal padding = m_text.size() > 1 ? 16 : 0;
    // A longer text 20.4 wide gives ceil(36.4) = 37; a single character 8 wide falls back to 26.
    const qreal width = std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text) + padding);
    return QSize(std::max(26, int(width)), 24);
}

void OKKeycap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.fillPath(Style::continuousRoundedRect(box, 6), OKTheme::primary(*this, 0.06));
    painter.setPen(QPen(OKTheme::primary(*this, 0.12), 0.5));
    // The pen straddles its path, so a quarter point of inset, half its width, keeps the outline
    // inside the cap.
    painter.drawPath(Style::continuousRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 5.75));
    painter.setPen(OKTheme::primary(*this));
    painter.drawText(box, Qt::AlignCenter, m_text);
}
