/*
 * Builds a selector button from two child widgets in a layout and paints only the field, border
 * and focus ring itself. Size hints come from the layout, and colours are pushed into the children
 * by applyColours(), once at construction and again when the palette changes. m_alpha drives both
 * the opacity effect and whether the mouse can reach the pill.
 */
#include "UI/Controls/PulldownPill.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/FocusRing.h"
#include "UI/Controls/PillTheme.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal cornerRadius = 7;
constexpr qreal borderWidth = 1;
} // namespace

PulldownPill::PulldownPill(const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_label(new ElidedLabel(title, this)), m_chevron(new QLabel(this))
{
    setFocusPolicy(Qt::TabFocus);

    m_label->setFont(Style::systemFont(12, QFont::Medium));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chevron->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_chevron->setAlignment(Qt::AlignCenter);

    auto* layout = new QHBoxLayout(this);
    // With a label 60 wide and a chevron 12 wide, the hint is 10 + 60 + 5 + 12 + 9 = 96.
    layout->setContentsMargins(10, 0, 9, 0);
    layout->setSpacing(5);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    layout->addWidget(m_chevron, 0, Qt::AlignVCenter);

    // Needs both children in place, so it comes last.
    applyColours();
}

void PulldownPill::setAlpha(qreal alpha)
{
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    // The effect exists only while the pill is translucent, so an opaque one is painted directly.
    // Going from 1.0 to 0.5 creates it, 0.3 reuses it, and 1.0 removes it.
    if (m_alpha < 1.0) {
        if (!m_opacity) {
            m_opacity = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(m_opacity);
        }
        m_opacity->setOpacity(m_alpha);
    } else if (m_opacity) {
        setGraphicsEffect(nullptr); // deletes the effect
        // The widget owned the effect, so the pointer would dangle if it were kept.
        m_opacity = nullptr;
    }
    // An alpha of 0.005 lets the mouse through; 0.01 still takes it.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_alpha < 0.01);
}

QSize PulldownPill::sizeHint() const
{
    return layout()->sizeHint();
}

QSize PulldownPill::minimumSizeHint() const
{
    return layout()->minimumSize();
}

bool PulldownPill::hitButton(const QPoint& pos) const
{
    // The same threshold as in setAlpha(), for mouse events that reach the button's own handlers
    // regardless.
    if (isHidden() || m_alpha < 0.01)
        return false;
    return rect().contains(pos);
}

void PulldownPill::paintEvent(QPaintEvent*)
{
    const bool dark = isDark(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath field;
    field.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(field, PillTheme::field(dark));
    // The border lies inside the bounds, as a layer border does.
    const qreal inset = borderWidth / 2;
    painter.setPen(QPen(PillTheme::fieldBorder(dark), borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
    FocusRing::paint(painter, *this, bounds, cornerRadius);
}

void PulldownPill::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Setting the label's colour alters the label's palette, not the pill's, so this does not call
    // itself again.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void PulldownPill::applyColours()
{
    const bool dark = isDark(palette());
    Style::setTextColour(m_label, Style::label(dark));
    // The colour is baked into the pixmap, so a new appearance needs a new one.
    m_chevron->setPixmap(Symbols::pixmap(QStringLiteral("chevron.down"), 9, QFont::DemiBold, Style::tertiaryLabel(dark),
                                         devicePixelRatioF()));
    update();
}
