/*
 * Draws a text button entirely by hand and sizes it from its title. The constructor sets the font
 * that both sizeHint() and paintEvent() measure and draw with, so the two agree. Painting goes
 * from back to front: field, border, pressed tint, title, focus ring.
 */
#include "UI/Controls/PillButton.h"

#include "Support/Theme.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/FocusRing.h"
#include "UI/Controls/PillTheme.h"
#include "UI/Controls/Style.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal cornerRadius = 8;
constexpr qreal borderWidth = 1;
// Shared by both sides of the centred title, 12 each: a title 50 wide asks for a button 74 wide.
constexpr int extraWidth = 24;
} // namespace

PillButton::PillButton(const QString& title, bool filled, QWidget* parent) : QAbstractButton(parent), m_filled(filled)
{
    setFont(Style::systemFont(11, QFont::DemiBold));
    setText(title);
    setFocusPolicy(Qt::TabFocus);
    // The width stays at the hint, while a layout may make the button taller than its line of
    // text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void PillButton::setButtonTitle(const QString& title)
{
    if (title == text())
        return;
    setText(title); // repaints and asks the layout for the new size
}

QSize PillButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + extraWidth, metrics.height()};
}

QSize PillButton::minimumSizeHint() const
{
    return sizeHint();
}

void PillButton::paintEvent(QPaintEvent*)
{
    const bool dark = isDark(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, m_filled ? Theme::accent() : PillTheme::field(dark));
    if (!m_filled) {
        // A pen is centred on its path, so half its width of inset keeps the whole line inside the
        // bounds; the radius shrinks by the same 0.5, to 7.5, to stay parallel to the field's
        // edge.
        const qreal inset = borderWidth / 2;
        painter.setPen(QPen(PillTheme::fieldBorder(dark), borderWidth));
        painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                                cornerRadius - inset);
    }
    if (isDown()) {
        // Pressed: darken in light appearance, lighten in dark, as a bezel-less button highlights.
        painter.fillPath(shape, dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 30));
    }
    painter.setFont(font());
    painter.setPen(m_filled ? QColor(Qt::white) : Style::label(dark));
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
    FocusRing::paint(painter, *this, bounds, cornerRadius);
}
