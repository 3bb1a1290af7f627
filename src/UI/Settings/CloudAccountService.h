#pragma once

#include "UI/Settings/AccountService.h"

class CloudAccount;
class CloudSync;

// The account pane's view of the cloud account and of settings synchronisation.
class CloudAccountService final : public AccountService {
public:
    CloudAccountService(CloudAccount& account, CloudSync& sync, QObject* parent = nullptr);

    State state() const override;
    void signIn() override;
    void signOut() override;
    bool syncEnabled() const override;
    void setSyncEnabled(bool enabled) override;

private:
    CloudAccount& m_account;
    CloudSync& m_sync;
};
