/*
 * Shows one line of text on a backdrop with rounded ends, draws a thin outline over it and cuts
 * the window to the same shape. A single path function serves the backdrop, the outline and the
 * window cut, so the three agree at whatever size the layout gives. The text is set once, in the
 * constructor; later only its colour follows the palette and the cut follows the window's size.
 */
#include "UI/Palette/ToastView.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/VisualEffectView.h"
#include "UI/Controls/WindowOutline.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
// The radius is half the height, which makes each end a half circle: bounds of 200 × 32 give a
// radius of 16.
QPainterPath capsule(const QRectF& bounds)
{
    QPainterPath path;
    path.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    return path;
}

// The capsule's outline, drawn inside its edge over the backdrop.
class CapsuleBorder : public QWidget {
public:
    // This widget covers the whole toast, so mouse events have to pass through it to what lies
    // below.
    explicit CapsuleBorder(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Style::primary(isDark(palette()), 0.12), 0.5));
        // A pen is centred on its path, so a 0.5 wide stroke reaches 0.25 to each side; the inset
        // of 0.25 keeps it wholly within the widget.
        painter.drawPath(capsule(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25)));
    }
};
} // namespace

ToastView::ToastView(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* backdrop =
        new VisualEffectView(VisualEffectView::Material::hudWindow, VisualEffectView::BlendingMode::behindWindow, this);
    backdrop->setShape(capsule);
    auto* layout = new QHBoxLayout(backdrop);
    layout->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    m_label = new QLabel(m_text);
    // A message, never markup, whatever it contains.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Style::systemFont(12, QFont::Medium));
    layout->addWidget(m_label);
    // Both in one cell: the outline lies on top of the backdrop.
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop, 0, 0);
    // Siblings stack in the order they are created, so this one has to be made after the backdrop.
    outer->addWidget(new CapsuleBorder(this), 0, 0);
    applyAppearance();
}

void ToastView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyAppearance();
    QWidget::changeEvent(event);
}

void ToastView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    clipWindow();
}

void ToastView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cut is computed from the current rect, so a new size needs a new one.
    clipWindow();
}

void ToastView::clipWindow()
{
    // Only the capsule shows, also where no compositing manager draws the window's clear corners.
    WindowOutline::cut(*this, capsule(QRectF(rect())));
}

void ToastView::applyAppearance()
{
    Style::setTextColour(m_label, Style::label(isDark(palette())));
}
