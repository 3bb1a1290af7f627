/*
 * Sets up a small wrapping label and resolves its colour in one place, which runs at construction,
 * on a new tint and on a palette change.
 */
#include "UI/Controls/FooterNote.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QEvent>

FooterNote::FooterNote(const QString& text, const std::optional<QColor>& tint, QWidget* parent)
    : QLabel(parent), m_tint(tint)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setFont(Style::systemFont(11));
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setContentsMargins(4, 0, 4, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyColour();
}

void FooterNote::setTint(const std::optional<QColor>& tint)
{
    m_tint = tint;
    applyColour();
}

void FooterNote::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The untinted colour depends on whether the palette is dark, so it is worked out again; a
    // given tint comes out the same.
    if (event->type() == QEvent::PaletteChange)
        applyColour();
}

void FooterNote::applyColour()
{
    Style::setTextColour(this, m_tint.value_or(Style::tertiaryLabel(isDark(palette()))));
}
