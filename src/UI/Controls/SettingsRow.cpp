/*
 * Lays out a text column beside an optional control. The constructor builds both labels, then
 * fills them through the same paths used later: setSubtitle for the second line and applyColours
 * for the palette. Colours are set on the labels themselves, so a palette change on the row has to
 * run applyColours again.
 */
#include "UI/Controls/SettingsRow.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* makeText(const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // e-mail addresses and other data show as they are
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

} // namespace

// The labels take m_column as their parent, so it has to be declared, and thus initialised, before
// them.
SettingsRow::SettingsRow(const QString& title, const std::optional<QString>& subtitle, QFont::Weight titleWeight,
                         QWidget* control, QWidget* parent)
    : QWidget(parent), m_column(new QWidget(this)),
      m_title(makeText(Style::systemFont(Style::defaultPixelSize, titleWeight), m_column)),
      m_subtitle(makeText(Style::systemFont(11), m_column)), m_control(control)
{
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    m_column->setMinimumWidth(minimumTextWidth);
    // The text takes the room the control leaves and wraps only when that is not enough; being
    // leading-aligned, it looks as if a spacer stood between it and the control.
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 13, 16, 13);
    row->setSpacing(12);
    // In a row 400 wide with a control of 60, the text gets 296: 32 goes to the margins and 12 to
    // the gap.
    row->addWidget(m_column, 1);
    if (m_control)
        row->addWidget(m_control, 0, Qt::AlignVCenter);

    m_title->setText(title);
    setSubtitle(subtitle);
    applyColours();
}

void SettingsRow::setTitle(const QString& title)
{
    m_title->setText(title);
}

void SettingsRow::setSubtitle(const std::optional<QString>& subtitle)
{
    m_subtitle->setText(subtitle.value_or(QString()));
    // An empty string still counts as a subtitle and keeps its line; only nullopt hides the label,
    // and the layout then skips it along with its spacing.
    m_subtitle->setVisible(subtitle.has_value());
}

void SettingsRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void SettingsRow::applyColours()
{
    const bool dark = isDark(palette());
    Style::setTextColour(m_title, Style::label(dark));
    Style::setTextColour(m_subtitle, Style::tertiaryLabel(dark));
}
