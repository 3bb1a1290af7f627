#include "Support/LocalizationTables.h"

namespace {

QHash<AppLanguage, LocalizationTables::Table> buildTables()
{
    QHash<AppLanguage, LocalizationTables::Table> result;
    for (const AppLanguage language : AppLanguages::allCases()) {
        const auto list = LocalizationTables::entries(language);
        LocalizationTables::Table& table = result[language];
        table.reserve(qsizetype(list.size()));
        for (const Strings::Entry& entry : list)
            table.insert(QString::fromUtf16(entry.key), QString::fromUtf16(entry.text));
    }
    return result;
}

} // namespace

const QHash<AppLanguage, LocalizationTables::Table>& LocalizationTables::tables()
{
    static const QHash<AppLanguage, Table> all = buildTables();
    return all;
}

const LocalizationTables::Table& LocalizationTables::table(AppLanguage language)
{
    // Every language has its table (buildTables makes one per case), so the find never misses.
    return *tables().constFind(language);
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
    return Strings::en();
}
