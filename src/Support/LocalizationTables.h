#pragma once

#include "Support/AppLanguage.h"
#include "Support/Strings/Strings.h"

#include <QHash>
#include <QString>

#include <span>

// Every interface text in every language, compiled in. A language's table is built on its first use (most runs
// need English and one other) and never changes afterwards, so lookups need no lock. The tables point into the
// compiled-in texts rather than copying them.
class LocalizationTables {
public:
    using Table = QHash<QString, QString>;

    static const Table& table(AppLanguage language);
    // The table of a language code; none for a code that names no language.
    static const Table* table(const QString& code);

    // A language's (key, text) list in its written order.
    static std::span<const Strings::Entry> entries(AppLanguage language);
};
