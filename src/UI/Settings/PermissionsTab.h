/*
 * Declares a settings pane that keeps the last known permission state and refreshes it by polling.
 * Showing the pane reads the state and starts the timer, and hiding it stops the timer.
 */
#pragma once

#include "UI/Settings/SettingsPane.h"

class FooterNote;
class KVPillButton;
class L10n;
class PermissionStatusBadge;
class Permissions;
class QTimer;
class SettingsRow;

// Whether synthetic paste keys may be posted, with a button to ask for it. Re-read every second while shown.
class PermissionsTab : public SettingsPane {
public:
    PermissionsTab(Permissions& permissions, L10n& l10n, QWidget* parent = nullptr);

    static constexpr int pollIntervalMs = 1000;

    bool axGranted() const { return m_axGranted; }
    PermissionStatusBadge* badge() const { return m_badge; }
    KVPillButton* allowButton() const { return m_allow; }
    FooterNote* footer() const { return m_footer; }
    QTimer* timer() const { return m_timer; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void relabel();
    void check();
    void sync();

    Permissions& m_permissions;
    L10n& m_l10n;
    // The last answer from m_permissions. It can be out of date while the pane is hidden.
    bool m_axGranted;
    SettingsRow* m_row;
    PermissionStatusBadge* m_badge;
    KVPillButton* m_allow;
    // Holds the badge and the button, so that the row has a single control.
    QWidget* m_control;
    FooterNote* m_footer;
    QTimer* m_timer;
};
