#include "Support/L10n.h"

#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
#include "Support/LocalizationTables.h"

#include <QLocale>

namespace {
const QString languageCodeKey = QStringLiteral("languageCode");
const QString appleLanguagesKey = QStringLiteral("AppleLanguages");
L10n* g_shared = nullptr;
} // namespace

L10n::L10n(UserDefaults& defaults, PreferredLanguages preferredLanguages, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_preferredLanguages(std::move(preferredLanguages))
{
}

L10n& L10n::shared()
{
    if (!g_shared)
        qFatal("L10n::shared() before the application registered one");
    return *g_shared;
}

void L10n::setShared(L10n* l10n)
{
    g_shared = l10n;
}

QString L10n::string(const QString& key) const
{
    const LocalizationTables::Table& current = LocalizationTables::table(m_language);
    if (const auto it = current.constFind(key); it != current.constEnd())
        return it.value();
    const LocalizationTables::Table& english = LocalizationTables::table(AppLanguage::en);
    if (const auto it = english.constFind(key); it != english.constEnd())
        return it.value();
    return key;
}

void L10n::bootstrap()
{
    const auto stored = m_defaults.string(languageCodeKey);
    // An empty stored text is turned into no code here, so apply sees one form of "nothing
    // chosen".
    apply(stored && !stored->isEmpty() ? stored : std::nullopt);
}

void L10n::apply(const std::optional<QString>& code)
{
    syncSystemOverride(code);
    // A code that names no language leaves chosen empty and falls back to the system default, just
    // like no code.
    const auto chosen = code ? AppLanguages::fromString(*code) : std::nullopt;
    m_language = chosen ? *chosen : systemDefault();
    // Qt's own locale-aware lookups (application names from desktop entries among them) follow the
    // interface language too.
    QLocale::setDefault(QLocale(AppLanguages::toString(m_language).replace(u'-', u'_')));
    // Emitted last, so that listeners asking for texts or the locale already get the new language.
    emit languageChanged();
}

AppLanguage L10n::systemDefault() const
{
    // Without a source of preferred languages, the choice is made from an empty list.
    return AppLanguages::systemDefault(m_preferredLanguages ? m_preferredLanguages() : QStringList());
}

void L10n::syncSystemOverride(const std::optional<QString>& code)
{
    // An unknown code is handled like none: the override is removed rather than stored.
    if (code && AppLanguages::fromString(*code)) {
        m_defaults.setStringList(appleLanguagesKey, {*code});
        FrameworkLanguage::setCode(*code);
    } else {
        m_defaults.remove(appleLanguagesKey);
        FrameworkLanguage::setCode(std::nullopt);
    }
    FrameworkLanguage::installOnce();
}
