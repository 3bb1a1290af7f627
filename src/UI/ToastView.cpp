/*
 * Draws a short message as a capsule sized to its text. The constructor fixes the font first,
 * since sizeHint() measures with it and paintEvent() draws with it.
 */
#include "UI/ToastView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
QFont toastFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}
} // namespace

ToastView::ToastView(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text))
{
    setFont(toastFont(font()));
    // Keeps the corners outside the capsule see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize ToastView::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text 100 wide and 15 high gives 100 + 28 by 15 + 16, so 128 × 31.
    return {metrics.horizontalAdvance(m_text) + 2 * kPaddingX, metrics.height() + 2 * kPaddingY};
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the 0.5 pen width, so the border's outer edge is not cut off at the widget's edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    // Half the height makes both ends full semicircles.
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);

    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.94f);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.12f);
    painter.fillPath(capsule, fill);
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(capsule);

    // The text is data from the clipboard's world: drawn as plain text, never interpreted.
    painter.setPen(palette().color(QPalette::WindowText));
    // Takes off the same padding that sizeHint() added.
    painter.drawText(rect().adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY),
                     Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
