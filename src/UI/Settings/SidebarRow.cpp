/*
 * Shows one tab as a clickable row. The button is not checkable: a click only emits the signal,
 * and the look follows m_selected, which the owner sets through setSelected(). The row paints the
 * background and the focus ring, while the chip and the title are child widgets drawn over them.
 */
#include "UI/Settings/SidebarRow.h"

#include "Support/L10n.h"
#include "Support/Theme.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/FocusRing.h"
#include "UI/Controls/Style.h"
#include "UI/Settings/IconChip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SidebarRow::SidebarRow(SettingsTab tab, const L10n& l10n, QWidget* parent)
    : QAbstractButton(parent), m_tab(tab), m_l10n(l10n),
      m_chip(new IconChip(SettingsTabs::systemName(tab), SettingsTabs::iconColors(tab), this)),
      m_title(new QLabel(this))
{
    m_title->setFont(Style::systemFont(13, QFont::Medium));
    m_title->setTextFormat(Qt::PlainText);
    // Clicks on the chip or the title reach the row.
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(10);
    layout->addWidget(m_chip, 0, Qt::AlignVCenter);
    layout->addWidget(m_title, 1, Qt::AlignVCenter);
    // Rows share the column's width, but keep the height of their hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(&m_l10n, &L10n::languageChanged, this, &SidebarRow::relabel);
    relabel();
    applyColours();
}

void SidebarRow::setSelected(bool selected)
{
    // The sidebar calls this on its whole list at each selection, so unchanged rows skip the
    // repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Reads m_selected, so it follows the assignment; update() then repaints the background.
    applyColours();
    update();
}

QSize SidebarRow::sizeHint() const
{
    return layout()->sizeHint();
}

void SidebarRow::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An unselected row paints no background, and the sidebar's backdrop stays visible.
    if (m_selected)
        painter.fillPath(Style::continuousRoundedRect(rect(), cornerRadius), Theme::accent());
    FocusRing::paint(painter, *this, rect(), cornerRadius);
}

void SidebarRow::relabel()
{
    m_title->setText(SettingsTabs::title(m_tab, m_l10n));
}

void SidebarRow::applyColours()
{
    // White in both appearances while selected, since it stands on the accent; otherwise the label
    // colour follows the palette.
    Style::setTextColour(m_title, m_selected ? QColor(Qt::white) : Style::label(isDark(palette())));
}
