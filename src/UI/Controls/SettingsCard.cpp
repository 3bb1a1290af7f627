/*
 * Stacks the widgets given to it in a column without margins or gaps, and paints a rounded,
 * translucent card behind them. Rows therefore supply their own padding, and fill and outline
 * follow the current palette at each paint.
 */
#include "UI/Controls/SettingsCard.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr qreal cornerRadius = 12;
constexpr qreal strokeWidth = 0.5;
} // namespace

SettingsCard::SettingsCard(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void SettingsCard::addWidget(QWidget* content)
{
    m_layout->addWidget(content);
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    const bool dark = isDark(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.fillPath(Style::continuousRoundedRect(bounds, cornerRadius), Style::primary(dark, 0.055));
    // The outline lies inside the card's edge.
    const qreal inset = strokeWidth / 2;
    // Inset 0.25 and radius 11.75: the 0.5 pen is centred on its path and would otherwise spill
    // past the edge.
    painter.setPen(QPen(Style::primary(dark, 0.07), strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Style::continuousRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset));
}
