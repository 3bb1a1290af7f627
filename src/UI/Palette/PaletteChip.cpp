/*
 * Draws a capsule-shaped filter button and reports the size it needs. The setters store the state
 * and ask for a repaint; those that change the width also tell the layout. sizeHint() and
 * paintEvent() walk through the same sequence of padding, symbol, label and count, so a change to
 * one must be made in the other.
 */
#include "UI/Palette/PaletteChip.h"

#include "Support/Theme.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHeight = 22;
constexpr int kPadX = 9;
constexpr int kSpacing = 4;

QFont labelFont()
{
    return Style::systemFont(11, QFont::Medium);
}
QFont countFont()
{
    return Style::systemFont(9);
}

QColor faded(QColor c, qreal opacity)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 faded by 0.8 gives 0.4.
    c.setAlphaF(c.alphaF() * float(opacity));
    return c;
}
} // namespace

PaletteChip::PaletteChip(QString symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(std::move(symbol))
{
    setCursor(Qt::PointingHandCursor);
    // A click on a chip leaves the keyboard focus where it is.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PaletteChip::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    // The fixed size policy makes the layout use sizeHint() as it is, so it has to ask again when
    // the text changes.
    updateGeometry();
    update();
}

void PaletteChip::setCount(int count)
{
    m_count = count;
    updateGeometry();
    update();
}

void PaletteChip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QString PaletteChip::countText() const
{
    return m_count >= 1 ? QString::number(m_count) : QString();
}

QSize PaletteChip::sizeHint() const
{
    // A label 40 pixels wide without symbol or count gives 18 + 40 = 58; a count 5 pixels wide
    // adds 4 + 5, making 67.
    int width = 2 * kPadX + QFontMetrics(labelFont()).horizontalAdvance(m_label);
    if (!m_symbol.isEmpty())
        width += Symbols::side(9) + kSpacing;
    if (const QString count = countText(); !count.isEmpty())
        width += kSpacing + QFontMetrics(countFont()).horizontalAdvance(count);
    return QSize(width, kHeight);
}

bool PaletteChip::hitButton(const QPoint& pos) const
{
    // Presses in the corners outside the rounded ends do not count as clicks.
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), kHeight / 2.0, kHeight / 2.0);
    return capsule.contains(QPointF(pos));
}

void PaletteChip::paintEvent(QPaintEvent*)
{
    const bool dark = isDark(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // The capsule keeps its height of 22 and is centred: in a widget 30 pixels high it starts at y
    // = 4.
    const QRectF box(0, (height() - kHeight) / 2.0, width(), kHeight);
    capsule.addRoundedRect(box, kHeight / 2.0, kHeight / 2.0);
    painter.fillPath(capsule, m_selected ? Theme::accent() : Style::primary(dark, 0.06));

    const QColor ink = m_selected ? QColor(255, 255, 255) : Style::primary(dark);
    qreal x = kPadX;
    if (!m_symbol.isEmpty()) {
        const QPixmap symbol = Symbols::pixmap(m_symbol, 9, QFont::DemiBold, ink, devicePixelRatioF());
        const QSizeF size = symbol.deviceIndependentSize();
        painter.drawPixmap(QPointF(x, box.center().y() - size.height() / 2), symbol);
        x += Symbols::side(9) + kSpacing;
    }
    painter.setFont(labelFont());
    painter.setPen(ink);
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(m_label);
    // The extra pixel gives the label some room against rounding; x advances by the measured width
    // alone, so the count's place stays in step with sizeHint().
    painter.drawText(QRectF(x, box.top(), labelWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    x += labelWidth;
    if (const QString count = countText(); !count.isEmpty()) {
        x += kSpacing;
        painter.setFont(countFont());
        painter.setPen(m_selected ? faded(QColor(255, 255, 255), 0.8) : faded(Style::secondaryLabel(dark), 0.8));
        painter.drawText(QRectF(x, box.top(), width() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter, count);
    }
}
