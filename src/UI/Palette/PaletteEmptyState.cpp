/*
 * Shows a centred icon, title and body text where the palette has no rows to list. The constructor
 * builds the three labels once; setContent replaces their texts and remembers the symbol's name.
 * Both end in applyAppearance, which also runs on a palette change and redraws the icon from the
 * stored name.
 */
#include "UI/Palette/PaletteEmptyState.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

PaletteEmptyState::PaletteEmptyState(QWidget* parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_title(new QLabel(this)), m_body(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(8);
    // This stretch and its twin below the labels share the spare height equally, which holds the
    // block in the vertical middle.
    layout->addStretch();
    // The labels take the full width and centre their text: a wrapping label placed by alignment would get
    // only its size hint, narrower and lower than the wrapped text needs.
    for (QLabel* label : {m_icon, m_title, m_body}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    layout->addStretch();
    m_title->setFont(Style::systemFont(14, QFont::DemiBold));
    m_body->setFont(Style::systemFont(11));
    m_body->setWordWrap(true);
    applyAppearance();
}

void PaletteEmptyState::setContent(const QString& symbol, const QString& title, const QString& body)
{
    m_symbol = symbol;
    m_title->setText(title);
    m_body->setText(body);
    applyAppearance();
}

QString PaletteEmptyState::title() const
{
    return m_title->text();
}
QString PaletteEmptyState::body() const
{
    return m_body->text();
}

void PaletteEmptyState::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyAppearance();
    QWidget::changeEvent(event);
}

void PaletteEmptyState::applyAppearance()
{
    // The icon's pixmap has its colour drawn in, so a switch between light and dark needs a new
    // pixmap, not just a new text colour.
    const bool dark = isDark(palette());
    m_icon->setPixmap(Symbols::pixmap(m_symbol, 30, QFont::Light, Style::tertiaryLabel(dark), devicePixelRatioF()));
    Style::setTextColour(m_title, Style::primary(dark));
    Style::setTextColour(m_body, Style::secondaryLabel(dark));
}
