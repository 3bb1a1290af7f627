/*
 * Builds the settings window's left column and keeps it in step with three sources: the router's
 * selected tab, the current language and the palette. A click on a row only tells the router; the
 * highlight changes when the router's signal comes back to select(), so a tab chosen elsewhere
 * lights the same row. The constructor makes the widgets and rows first, then connects the
 * signals, and last calls select(), relabel() and applyColours() once for the starting state. Row
 * titles are not touched here, since each row follows the language itself.
 */
#include "UI/Settings/SettingsSidebar.h"

#include "Platform/AppInfo.h"
#include "Support/L10n.h"
#include "UI/Controls/AppIconView.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/Hairline.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/TesterModeIcon.h"
#include "UI/Controls/VisualEffectView.h"
#include "UI/Settings/SettingsRouter.h"
#include "UI/Settings/SidebarRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

SettingsSidebar::SettingsSidebar(SettingsRouter& router, const L10n& l10n, TesterModeSwitch* tester, const Clock& clock,
                                 QWidget* parent)
    : QWidget(parent), m_router(router), m_l10n(l10n), m_heading(new QLabel), m_scroll(new QScrollArea),
      m_footer(new QWidget), m_name(new QLabel(AppInfo::productName())),
      m_version(new QLabel(appVersion(AppInfo::shortVersion())))
{
    // The width is fixed, so the column beside it takes up any change of the window's width.
    setFixedWidth(width);
    auto* backdrop =
        new VisualEffectView(VisualEffectView::Material::sidebar, VisualEffectView::BlendingMode::behindWindow, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop);

    auto* column = new QVBoxLayout(backdrop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_heading->setFont(Style::systemFont(12, QFont::DemiBold));
    // The top margin comes to 28.
    m_heading->setContentsMargins(18, 58 - 30, 0, 10); // the window's own title bar stands above
    column->addWidget(m_heading);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus); // a Tab stop that shows nothing; the rows are the stops
    // Stretches the content to fill the viewport when it is shorter; without this the footer would
    // sit right under the rows instead of at the foot.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(10, 0, 10, 0);
    rows->setSpacing(2);
    for (SettingsTab tab : SettingsTabs::allCases()) {
        if (tab == SettingsTab::permissions) {
            auto* holder = new QWidget;
            auto* padded = new QVBoxLayout(holder);
            // With the 10 at each side of the rows, the line is 220 - 20 - 24 = 176 wide.
            padded->setContentsMargins(12, 8, 12, 8);
            padded->addWidget(new Hairline(Qt::Horizontal));
            m_divider = holder;
            rows->addWidget(holder);
        }
        auto* row = new SidebarRow(tab, l10n);
        // The tab is captured by value, as the loop variable is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, tab] { m_router.setSelectedTab(tab); });
        m_rows.append(row);
        rows->addWidget(row);
    }
    stack->addLayout(rows);
    // Takes the spare height and so pushes the footer down. In a low window it shrinks to nothing,
    // and the footer scrolls along with the rows.
    stack->addStretch(1);

    auto* footer = new QVBoxLayout(m_footer);
    // Room above the icon for the tester-mode frame, which reaches beyond it; it comes out of the flexible space.
    footer->setContentsMargins(0, TesterModeIcon::frameOutset, 0, 22);
    footer->setSpacing(6);
    if (tester)
        footer->addWidget(new TesterModeIcon(52, *tester, clock), 0, Qt::AlignHCenter);
    else
        footer->addWidget(new AppIconView(52), 0, Qt::AlignHCenter);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(5);
    m_name->setFont(Style::systemFont(13, QFont::DemiBold));
    m_version->setFont(Style::systemFont(12));
    nameLine->addStretch();
    nameLine->addWidget(m_name);
    nameLine->addWidget(m_version);
    nameLine->addStretch();
    footer->addLayout(nameLine);
    stack->addWidget(m_footer);

    m_scroll->setWidget(content);
    // Has to follow setWidget(), which turns the widget's background filling on again.
    content->setAutoFillBackground(false); // the sidebar's backdrop shows through
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(m_scroll, 1);

    connect(&m_router, &SettingsRouter::selectedTabChanged, this, &SettingsSidebar::select);
    connect(&m_l10n, &L10n::languageChanged, this, &SettingsSidebar::relabel);
    select(m_router.selectedTab());
    relabel();
    applyColours();
}

// Gives null for a tab that has no row.
SidebarRow* SettingsSidebar::row(SettingsTab tab) const
{
    for (SidebarRow* row : m_rows)
        if (row->tab() == tab)
            return row;
    return nullptr;
}

QString SettingsSidebar::appVersion(const QString& shortVersion)
{
    return shortVersion.isEmpty() ? QStringLiteral("0.1.0") : shortVersion;
}

void SettingsSidebar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void SettingsSidebar::relabel()
{
    m_heading->setText(m_l10n.string(QStringLiteral("settings.title")));
}

void SettingsSidebar::select(SettingsTab tab)
{
    // Goes through all the rows, so the one selected before is cleared in the same pass; rows
    // whose state stays the same return early.
    for (SidebarRow* row : m_rows)
        row->setSelected(row->tab() == tab);
}

void SettingsSidebar::applyColours()
{
    // Read from the palette at each call, so a switch between light and dark needs only another
    // call, which changeEvent() makes.
    const bool dark = isDark(palette());
    Style::setTextColour(m_heading, Style::secondaryLabel(dark));
    Style::setTextColour(m_name, Style::label(dark));
    Style::setTextColour(m_version, Style::secondaryLabel(dark));
}
