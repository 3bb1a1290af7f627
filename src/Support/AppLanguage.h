#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The interface languages, in the order every list of languages shows them.
enum class AppLanguage { en, ja, ko, zhHans, zhHant, de, fr, es, ptBR, ru, it, nl, pl, tr };

namespace AppLanguages {

const std::array<AppLanguage, 14>& allCases();

// The language code ("en", "zh-Hans", "pt-BR", ...), which is what gets stored.
QString toString(AppLanguage language);
// An exact, case-sensitive match of the whole code; anything else names no language.
std::optional<AppLanguage> fromString(const QString& code);

// The language's own name in its own script, whatever the interface language.
QString displayName(AppLanguage language);

// The first of the preferred language identifiers (most preferred first) that one of the languages
// covers; English when none does.
AppLanguage systemDefault(const QStringList& preferredLanguages);
// The same for the system's current list, read anew on every call.
AppLanguage systemDefault();
QStringList systemPreferredLanguages();

} // namespace AppLanguages
