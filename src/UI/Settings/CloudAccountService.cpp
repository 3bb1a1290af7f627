/*
 * Adapts the cloud account and the synchronisation object to the interface the account pane uses.
 * It keeps no state of its own: queries and requests are forwarded, and changes come back as
 * relayed signals.
 */
#include "UI/Settings/CloudAccountService.h"

#include "Core/Online/CloudAccount.h"
#include "Core/Online/CloudSync.h"

// Both objects are held by reference and have to outlive this one.
CloudAccountService::CloudAccountService(CloudAccount& account, CloudSync& sync, QObject* parent)
    : AccountService(parent), m_account(account), m_sync(sync)
{
    connect(&m_account, &CloudAccount::stateChanged, this, &AccountService::stateChanged);
    connect(&m_sync, &CloudSync::enabledChanged, this, &AccountService::syncEnabledChanged);
}

AccountService::State CloudAccountService::state() const
{
    // The tier is never shown.
    return {m_account.state().signedIn, m_account.state().email};
}

void CloudAccountService::signIn()
{
    m_account.signIn();
}

void CloudAccountService::signOut()
{
    m_account.signOut();
}

bool CloudAccountService::syncEnabled() const
{
    return m_sync.enabled();
}

void CloudAccountService::setSyncEnabled(bool enabled)
{
    m_sync.setEnabled(enabled);
}
