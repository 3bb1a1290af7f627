/*
 * Lays out the sidebar beside a scrolling column and swaps the pane in that column when the router
 * reports another tab. show() is the path for the first pane and for later ones: it makes the
 * pane, retires the old one, scrolls to the top and sets the heading. The view keeps its own copy
 * of the services and hands each pane the ones it needs. Language and palette changes reach only
 * the heading here.
 */
#include "UI/Settings/SettingsView.h"

#include "Support/L10n.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"
#include "UI/Settings/AboutTab.h"
#include "UI/Settings/AccountTab.h"
#include "UI/Settings/AppPickerDialog.h"
#include "UI/Settings/GeneralTab.h"
#include "UI/Settings/HistoryTab.h"
#include "UI/Settings/PermissionsTab.h"
#include "UI/Settings/PrivacyTab.h"
#include "UI/Settings/SettingsRouter.h"
#include "UI/Settings/SettingsSidebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The scrolling column: as tall as its wrapped texts need at its width, so the scroll area scrolls instead of
// squeezing the rows (a scroll area asks its widget only for a width-independent minimum).
class PaneColumn : public QWidget {
protected:
    // LayoutRequest covers changed content, such as a longer text, and Resize covers a changed
    // width; both can alter the height that wrapped text needs. The base class's answer is
    // returned, so the fitting adds to the event without consuming it.
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
            fitHeight();
        return handled;
    }

private:
    void fitHeight()
    {
        // Without wrapped text or the like in the layout, its ordinary minimum is enough.
        if (!layout() || !layout()->hasHeightForWidth())
            return;
        const int needed = layout()->heightForWidth(width());
        // The new minimum can resize the column and bring it back here. At the same width the
        // needed height is the same, so the second pass changes nothing and the cycle ends.
        if (needed != minimumHeight())
            setMinimumHeight(needed);
    }
};

} // namespace

// The router, the texts and the clock are dereferenced at once and must be set; the tester may be
// null, which gives the sidebar its plain icon.
SettingsView::SettingsView(const SettingsServices& services, QWidget* parent)
    : QWidget(parent), m_services(services),
      m_sidebar(new SettingsSidebar(*services.router, *services.l10n, services.tester, *services.clock)),
      m_scroll(new QScrollArea), m_title(new QLabel), m_subtitle(new QLabel), m_paneHolder(new QWidget)
{
    // Leaves the column 720 - 220 = 500 beside the sidebar at the smallest size.
    setMinimumSize(720, 480);
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(m_sidebar);

    auto* content = new PaneColumn;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 30, 0, 0);
    column->setSpacing(0);
    m_title->setFont(Style::systemFont(22, QFont::Bold));
    m_subtitle->setFont(Style::systemFont(13));
    for (QLabel* label : {m_title, m_subtitle}) {
        // Plain text, so that markup characters in a translation are shown as they are.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
    }
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->setContentsMargins(28, 0, 28, 22);
    heading->addWidget(m_title);
    heading->addWidget(m_subtitle);
    column->addLayout(heading);
    // A holder of its own lets show() exchange the pane without disturbing the heading above or
    // the stretch below.
    auto* holder = new QVBoxLayout(m_paneHolder);
    holder->setContentsMargins(28, 0, 28, 28);
    column->addWidget(m_paneHolder);
    column->addStretch(1);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setBackgroundRole(QPalette::Window);
    // The pane's controls are the Tab stops; the keys they leave unused still scroll the area.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(content);
    columns->addWidget(m_scroll, 1);

    connect(m_services.router, &SettingsRouter::selectedTabChanged, this, &SettingsView::show);
    connect(m_services.l10n, &L10n::languageChanged, this, &SettingsView::relabel);
    // Makes the first pane directly, as the signal only tells of later selections.
    show(m_services.router->selectedTab());
    applyColours();
}

void SettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

// Within this class the name hides QWidget::show(). The new pane is made before the old one is
// retired, so the two exist together until the event loop deletes the old one, which is hidden and
// out of the layout by then.
void SettingsView::show(SettingsTab tab)
{
    QWidget* pane = makePane(tab);
    if (m_pane) {
        m_paneHolder->layout()->removeWidget(m_pane);
        // Later: the click that selected another pane may come from inside this one.
        m_pane->hide();
        m_pane->deleteLater();
    }
    m_pane = pane;
    // Set before relabel(), which takes the heading's texts from it.
    m_shownTab = tab;
    m_paneHolder->layout()->addWidget(m_pane);
    // The scroll area outlives the panes, so it would otherwise keep the last pane's position.
    m_scroll->verticalScrollBar()->setValue(0);
    relabel();
}

// The pane comes back without a parent; show() gives it one by adding it to the holder's layout.
// Services passed as pointers go on as they are, while those dereferenced here must be set when
// their tab is opened.
QWidget* SettingsView::makePane(SettingsTab tab)
{
    const SettingsServices& s = m_services;
    switch (tab) {
    case SettingsTab::general:
        return new GeneralTab(*s.settings, *s.l10n);
    case SettingsTab::history:
        return new HistoryTab(*s.settings, *s.l10n, *s.history, s.clearPresenter);
    case SettingsTab::privacy: {
        // A picker given in the services wins; otherwise the dialog is used. It asks for window()
        // only when it runs, so it belongs to the window the view is in at that moment.
        PrivacyTab::AppPicker picker = s.pickApps;
        if (!picker)
            picker = [catalog = s.catalog, l10n = s.l10n, this] {
                return AppPickerDialog::pick(*catalog, *l10n, window());
            };
        return new PrivacyTab(*s.settings, *s.l10n, *s.catalog, *s.icons, std::move(picker));
    }
    case SettingsTab::permissions:
        return new PermissionsTab(*s.permissions, *s.l10n);
    case SettingsTab::account:
        return new AccountTab(s.account, *s.l10n);
    case SettingsTab::about:
        return new AboutTab(*s.settings, *s.l10n, s.updater, *s.opener);
    }
    return nullptr;
}

void SettingsView::relabel()
{
    m_title->setText(SettingsTabs::title(m_shownTab, *m_services.l10n));
    m_subtitle->setText(SettingsTabs::subtitle(m_shownTab, *m_services.l10n));
}

void SettingsView::applyColours()
{
    const bool dark = isDark(palette());
    Style::setTextColour(m_title, Style::label(dark));
    Style::setTextColour(m_subtitle, Style::secondaryLabel(dark));
}
