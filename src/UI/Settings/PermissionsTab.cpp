/*
 * Shows whether the accessibility permission is held and lets the user ask for it. check() reads
 * the state into m_axGranted and sync() shows it; a timer repeats this, but only between the show
 * and hide events. A change of language renews the texts and leaves the stored state as it is.
 */
#include "UI/Settings/PermissionsTab.h"

#include "Core/Permissions.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "UI/Controls/FooterNote.h"
#include "UI/Controls/KVPillButton.h"
#include "UI/Controls/PermissionStatusBadge.h"
#include "UI/Controls/SettingsCard.h"
#include "UI/Controls/SettingsRow.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

PermissionsTab::PermissionsTab(Permissions& permissions, L10n& l10n, QWidget* parent)
    : SettingsPane(parent), m_permissions(permissions), m_l10n(l10n), m_axGranted(permissions.isTrusted()),
      m_badge(new PermissionStatusBadge(true, l10n)), m_allow(new KVPillButton({}, true)), m_control(new QWidget),
      m_footer(new FooterNote({})), m_timer(new QTimer(this))
{
    // The badge and the button take turns in the row's one control place.
    auto* control = new QHBoxLayout(m_control);
    control->setContentsMargins(0, 0, 0, 0);
    m_allow->setFixedHeight(30);
    control->addWidget(m_badge);
    control->addWidget(m_allow);
    m_row = new SettingsRow({}, QString(), QFont::Normal, m_control);
    addCard()->addWidget(m_row);
    stack()->addWidget(m_footer);

    m_timer->setInterval(pollIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &PermissionsTab::check);
    // Nothing is updated here; the next check() picks up the outcome of the request.
    connect(m_allow, &KVPillButton::clicked, this, [this] { m_permissions.requestAccessibility(); });
    connect(&m_l10n, &L10n::languageChanged, this, &PermissionsTab::relabel);
    // Called once the widgets are in their layouts, because sync() sets their visibility and a
    // widget without a parent would open as a window.
    relabel();
}

void PermissionsTab::showEvent(QShowEvent* event)
{
    SettingsPane::showEvent(event);
    // Read at once, so that the pane does not show an old state until the first timeout.
    check();
    m_timer->start();
}

void PermissionsTab::hideEvent(QHideEvent* event)
{
    SettingsPane::hideEvent(event);
    m_timer->stop();
}

void PermissionsTab::relabel()
{
    m_row->setTitle(m_l10n.string(QStringLiteral("perm.ax")));
    m_row->setSubtitle(KeyNames::string(m_l10n, QStringLiteral("perm.axWhy")));
    m_allow->setTitle(m_l10n.string(QStringLiteral("common.grant")));
    m_footer->setText(KeyNames::string(m_l10n, QStringLiteral("gen.axNote")));
    sync();
}

void PermissionsTab::check()
{
    m_axGranted = m_permissions.isTrusted();
    sync();
}

void PermissionsTab::sync()
{
    // Of the badge and the button exactly one is shown; the footer goes with the button.
    m_badge->setVisible(m_axGranted);
    m_allow->setVisible(!m_axGranted);
    m_footer->setVisible(!m_axGranted);
}
