/*
 * Ties the general settings to their controls in both directions. A toggle or a pick writes to the
 * settings, and their change signal runs sync(), which puts the stored values into the controls. A
 * change of language runs relabel(), which replaces the texts and the picker's options and ends in
 * sync(). The rows are built without texts, so the constructor runs relabel() once all of them
 * exist.
 */
#include "UI/Settings/GeneralTab.h"

#include "Core/AppSettings.h"
#include "Support/AppLanguage.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "UI/Controls/FooterNote.h"
#include "UI/Controls/KeyComboChips.h"
#include "UI/Controls/RowDivider.h"
#include "UI/Controls/SettingsCard.h"
#include "UI/Controls/SettingsRow.h"
#include "UI/Settings/SettingsSwitch.h"

#include <QVBoxLayout>

GeneralTab::GeneralTab(AppSettings& settings, L10n& l10n, QWidget* parent)
    : SettingsPane(parent), m_settings(settings), m_l10n(l10n), m_launchAtLogin(new SettingsSwitch),
      m_languagePicker(new KVDropdown(languageOptions(l10n), {})), m_footer(new FooterNote({}))
{
    // The combination is fixed; it is what the hot key registers.
    auto* chips = new KeyComboChips({QStringLiteral("⌘"), QStringLiteral("⇧"), QStringLiteral("V")}, l10n);
    m_hotkeyRow = new SettingsRow({}, QString(), QFont::Normal, chips);
    addCard()->addWidget(m_hotkeyRow);

    auto* card = addCard();
    // This row has no subtitle at all, where the others pass an empty one for relabel() to fill.
    m_launchRow = new SettingsRow({}, std::nullopt, QFont::Normal, m_launchAtLogin);
    card->addWidget(m_launchRow);
    card->addWidget(new RowDivider);
    m_languagePicker->setFixedSize(180, 28);
    m_languageRow = new SettingsRow({}, QString(), QFont::Normal, m_languagePicker);
    card->addWidget(m_languageRow);
    stack()->addWidget(m_footer);

    connect(m_launchAtLogin, &QAbstractButton::toggled, this, [this](bool on) { m_settings.setLaunchAtLogin(on); });
    connect(m_languagePicker, &KVDropdown::selectionPicked, this, &GeneralTab::pickLanguage);
    connect(&m_settings, &AppSettings::changed, this, &GeneralTab::sync);
    connect(&m_l10n, &L10n::languageChanged, this, &GeneralTab::relabel);
    relabel();
}

QList<KVDropdown::Option> GeneralTab::languageOptions(const L10n& l10n)
{
    // The empty value means that no language is stored; sync() and pickLanguage() convert between
    // it and an empty optional.
    QList<KVDropdown::Option> options{{QString(), l10n.string(QStringLiteral("common.systemDefault"))}};
    for (AppLanguage language : AppLanguages::allCases())
        options.append({AppLanguages::toString(language), AppLanguages::displayName(language)});
    return options;
}

void GeneralTab::relabel()
{
    m_hotkeyRow->setTitle(m_l10n.string(QStringLiteral("gen.hotkey")));
    m_hotkeyRow->setSubtitle(m_l10n.string(QStringLiteral("gen.hotkeySub")));
    m_launchRow->setTitle(m_l10n.string(QStringLiteral("gen.launchLogin")));
    m_languageRow->setTitle(m_l10n.string(QStringLiteral("gen.language")));
    m_languageRow->setSubtitle(m_l10n.string(QStringLiteral("gen.languageSub")));
    m_languagePicker->setOptions(languageOptions(m_l10n));
    m_footer->setText(KeyNames::string(m_l10n, QStringLiteral("gen.footer")));
    // Runs after setOptions(), so that the selection is set against the new options.
    sync();
}

void GeneralTab::sync()
{
    m_launchAtLogin->setValue(m_settings.launchAtLogin());
    // Without a stored language this selects the empty string, the value of the first option.
    m_languagePicker->setSelection(m_settings.languageCode().value_or(QString()));
}

void GeneralTab::pickLanguage(const QString& value)
{
    // The reverse of sync(): an empty pick is stored as no language, not as an empty code.
    const std::optional<QString> code = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    // Stored first: the relabelling that applying sets off reads the stored code back.
    m_settings.setLanguageCode(code);
    m_l10n.apply(code);
}
