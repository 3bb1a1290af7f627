#pragma once

#include "UI/Settings/SettingsPane.h"

class AccountService;
class FooterNote;
class KVPillButton;
class L10n;
class RowDivider;
class SettingsRow;
class SettingsSwitch;

// Signed in (the address, sign out, the sync switch) or signed out (sign in).
class AccountTab : public SettingsPane {
public:
    // account: none while the build has no account service; the pane then shows the signed-out row
    // without its button.
    AccountTab(AccountService* account, L10n& l10n, QWidget* parent = nullptr);

    SettingsRow* accountRow() const { return m_accountRow; }
    SettingsRow* syncRow() const { return m_syncRow; }
    SettingsRow* signedOutRow() const { return m_signedOutRow; }
    KVPillButton* signOutButton() const { return m_signOut; }
    KVPillButton* signInButton() const { return m_signIn; }
    SettingsSwitch* syncSwitch() const { return m_sync; }

private:
    void relabel();
    void sync();

    AccountService* m_account;
    L10n& m_l10n;
    KVPillButton* m_signOut;
    KVPillButton* m_signIn;
    SettingsSwitch* m_sync;
    SettingsRow* m_accountRow;
    RowDivider* m_divider;
    SettingsRow* m_syncRow;
    SettingsRow* m_signedOutRow;
    FooterNote* m_footer;
};
