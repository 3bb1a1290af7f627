#pragma once

#include "Support/AppLanguage.h"
#include "Support/Strings/Strings.h"

#include <QHash>
#include <QString>

#include <span>

// Every interface text in every language, compiled in. All tables are built together on first use and never
// change afterwards, so lookups need no lock.
class LocalizationTables {
public:
    using Table = QHash<QString, QString>;

    // Exactly one table per language.
    static const QHash<AppLanguage, Table>& tables();
    static const Table& table(AppLanguage language);
    // The table of a language code; none for a code that names no language.
    static const Table* table(const QString& code);

    // A language's (key, text) list in its written order.
    static std::span<const Strings::Entry> entries(AppLanguage language);
};
