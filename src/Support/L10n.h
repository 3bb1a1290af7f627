#pragma once

#include "Support/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class UserDefaults;

// The interface language and the lookup of every interface text by its dotted key. Main thread only.
class L10n : public QObject {
    Q_OBJECT
public:
    using PreferredLanguages = std::function<QStringList()>;

    // preferredLanguages: the system's preferred language identifiers, most preferred first, read anew
    // whenever the system default is needed.
    L10n(UserDefaults& defaults, PreferredLanguages preferredLanguages, QObject* parent = nullptr);
    // The run's localizer, as the composition root registered it.
    static L10n& shared();
    // Registers the run's localizer (not owned); nullptr unregisters it.
    static void setShared(L10n* l10n);

    // English until something is applied.
    AppLanguage language() const { return m_language; }

    // The text of key in the current language, else in English, else the key itself. Placeholders come back
    // unfilled (see Placeholders).
    QString string(const QString& key) const;

    // Applies the language stored under "languageCode" (an empty text counts as none).
    void bootstrap();
    // Makes code the interface language; none, or a code that names no language, follows the system.
    // Always emits languageChanged, even when the language stays the same.
    void apply(const std::optional<QString>& code);

    // The language that following the system gives now.
    AppLanguage systemDefault() const;

signals:
    void languageChanged();

private:
    void syncSystemOverride(const std::optional<QString>& code);

    UserDefaults& m_defaults;
    PreferredLanguages m_preferredLanguages;
    AppLanguage m_language = AppLanguage::en;
};
