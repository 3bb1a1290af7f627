/*
 * Builds the rows for both the signed-in and the signed-out state into one card and shows only
 * those that fit the current state. The buttons and the switch just pass requests to the account
 * service; the rows change when the service signals back and sync() reads its state afresh. The
 * service may be null, and the pane then shows the signed-out row without its button.
 */
#include "UI/Settings/AccountTab.h"

#include "Support/IsolatedText.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "UI/Controls/FooterNote.h"
#include "UI/Controls/KVPillButton.h"
#include "UI/Controls/RowDivider.h"
#include "UI/Controls/SettingsCard.h"
#include "UI/Controls/SettingsRow.h"
#include "UI/Settings/AccountService.h"
#include "UI/Settings/SettingsSwitch.h"

#include <QVBoxLayout>

AccountTab::AccountTab(AccountService* account, L10n& l10n, QWidget* parent)
    : SettingsPane(parent), m_account(account), m_l10n(l10n), m_signOut(new KVPillButton({}, false)),
      m_signIn(new KVPillButton({}, false)), m_sync(new SettingsSwitch), m_divider(new RowDivider),
      m_footer(new FooterNote({}))
{
    m_signOut->setFixedHeight(30);
    m_signIn->setFixedHeight(30);
    // This row has no subtitle. Its title is set in sync() and not with the other texts in
    // relabel(), because it depends on the account.
    m_accountRow = new SettingsRow({}, std::nullopt, QFont::DemiBold, m_signOut);
    m_syncRow = new SettingsRow({}, QString(), QFont::Normal, m_sync);
    m_signedOutRow = new SettingsRow({}, QString(), QFont::Normal, m_signIn);
    auto* card = addCard();
    card->addWidget(m_accountRow);
    card->addWidget(m_divider);
    card->addWidget(m_syncRow);
    card->addWidget(m_signedOutRow);
    stack()->addWidget(m_footer);

    // The lambdas use the service without testing it, so they are connected only when there is
    // one.
    if (m_account) {
        connect(m_signOut, &KVPillButton::clicked, this, [this] { m_account->signOut(); });
        connect(m_signIn, &KVPillButton::clicked, this, [this] { m_account->signIn(); });
        connect(m_sync, &QAbstractButton::toggled, this, [this](bool on) { m_account->setSyncEnabled(on); });
        connect(m_account, &AccountService::stateChanged, this, &AccountTab::sync);
        connect(m_account, &AccountService::syncEnabledChanged, this, &AccountTab::sync);
    }
    connect(&m_l10n, &L10n::languageChanged, this, &AccountTab::relabel);
    relabel();
}

void AccountTab::relabel()
{
    m_signOut->setTitle(m_l10n.string(QStringLiteral("acct.signOut")));
    m_signIn->setTitle(m_l10n.string(QStringLiteral("acct.signIn")));
    m_syncRow->setTitle(m_l10n.string(QStringLiteral("acct.sync")));
    m_syncRow->setSubtitle(KeyNames::string(m_l10n, QStringLiteral("acct.syncBody")));
    m_signedOutRow->setTitle(m_l10n.string(QStringLiteral("acct.signedOutTitle")));
    m_signedOutRow->setSubtitle(KeyNames::string(m_l10n, QStringLiteral("acct.signedOutBody")));
    m_footer->setText(m_l10n.string(QStringLiteral("acct.footer")));
    // The account row's title can be a translated text, so a language change has to run this too.
    sync();
}

void AccountTab::sync()
{
    // Without a service a default State stands in; its signedIn is false, which leads to the
    // signed-out row.
    const AccountService::State state = m_account ? m_account->state() : AccountService::State{};
    m_signIn->setVisible(m_account != nullptr);
    m_accountRow->setVisible(state.signedIn);
    // The divider separates the two signed-in rows, so it comes and goes with them.
    m_divider->setVisible(state.signedIn);
    m_syncRow->setVisible(state.signedIn);
    m_signedOutRow->setVisible(!state.signedIn);
    if (state.signedIn)
        // The address is the service's text: shown as it is stored, in the order it is stored.
        m_accountRow->setTitle(state.email.isEmpty() ? m_l10n.string(QStringLiteral("acct.signedIn"))
                                                     : IsolatedText::of(state.email));
    // The value is read while signed out as well, so the hidden switch is already up to date when
    // its row appears.
    if (m_account)
        m_sync->setValue(m_account->syncEnabled());
}
