/*
 * Turns the compiled-in (key, text) lists into hash tables, one per language and each on its first
 * use. The table method picks a language's slot and builds it through entries and buildTable if
 * nobody has yet; later calls return the same table.
 */
#include "Support/LocalizationTables.h"

#include <array>
#include <mutex>
#include <string>

namespace {

QString staticText(const char16_t* text)
{
    // The string refers to the characters without copying them, so they must end in a zero and
    // outlive every copy of the string. Compiled-in literals do; a temporary buffer would not.
    return QString::fromRawData(reinterpret_cast<const QChar*>(text),
                                qsizetype(std::char_traits<char16_t>::length(text)));
}

LocalizationTables::Table buildTable(AppLanguage language)
{
    const auto list = LocalizationTables::entries(language);
    LocalizationTables::Table table;
    table.reserve(qsizetype(list.size()));
    // If a key occurs twice in a list, the later text replaces the earlier one.
    for (const Strings::Entry& entry : list)
        table.insert(staticText(entry.key), staticText(entry.text));
    return table;
}

} // namespace

const LocalizationTables::Table& LocalizationTables::table(AppLanguage language)
{
    // The enum value is used as the index, so the languages must be numbered from 0 without gaps,
    // and allCases must list every one of them.
    constexpr size_t count = std::tuple_size_v<std::decay_t<decltype(AppLanguages::allCases())>>;
    static std::array<std::once_flag, count> built;
    static std::array<Table, count> tables;
    const auto index = size_t(language);
    // Each language has its own flag: threads asking for the same table wait until it is built,
    // while other languages are not held up.
    std::call_once(built[index], [&] { tables[index] = buildTable(language); });
    return tables[index];
}

const LocalizationTables::Table* LocalizationTables::table(const QString& code)
{
    const auto language = AppLanguages::fromString(code);
    return language ? &table(*language) : nullptr;
}

std::span<const Strings::Entry> LocalizationTables::entries(AppLanguage language)
{
    switch (language) {
    case AppLanguage::en:
        return Strings::en();
    case AppLanguage::ja:
        return Strings::ja();
    case AppLanguage::ko:
        return Strings::ko();
    case AppLanguage::zhHans:
        return Strings::zhHans();
    case AppLanguage::zhHant:
        return Strings::zhHant();
    case AppLanguage::de:
        return Strings::de();
    case AppLanguage::fr:
        return Strings::fr();
    case AppLanguage::es:
        return Strings::es();
    case AppLanguage::ptBR:
        return Strings::ptBR();
    case AppLanguage::ru:
        return Strings::ru();
    case AppLanguage::it:
        return Strings::it();
    case AppLanguage::nl:
        return Strings::nl();
    case AppLanguage::pl:
        return Strings::pl();
    case AppLanguage::tr:
        return Strings::tr();
    }
    // Reached only for a value outside the cases above.
    return Strings::en();
}
