/*
 * Parses desktop entry files into DesktopEntry values and picks the display name for a locale.
 * read() goes through the file line by line, undoes the string escapes of each value and stores
 * the keys it knows; for Exec, programOf() then splits the unescaped text into arguments and keeps
 * the program alone. The escapes must come off before the quotes are read, because a backslash
 * inside a quoted argument is itself escaped in the file. nameIn() later works from the stored
 * names without touching the file.
 */
#include "Platform/DesktopEntry.h"

#include <QFile>
#include <QStringList>

namespace {
// The escapes of string values: \s \n \t \r \\.
QString unescapeValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar ch = raw.at(i);
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (ch != QLatin1Char('\\') || i + 1 == raw.size()) {
            out.append(ch);
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            out.append(QLatin1Char(' '));
            break;
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        case '\\':
            out.append(QLatin1Char('\\'));
            break;
        default:
            // An unknown escape keeps its backslash, so \" in an Exec value reaches
            // execArguments() intact and is read there as a literal quote.
            out.append(QLatin1Char('\\')).append(next);
            break;
        }
    }
    return out;
}

// Exec's arguments: separated by spaces, double quotes group, and inside quotes a backslash escapes
// the next character.
QStringList execArguments(const QString& exec)
{
    QStringList args;
    QString current;
    // any records that a quote was opened, so an empty pair still counts as an argument although
    // current is empty: a "" b gives three arguments, the second one empty.
    bool inQuotes = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar ch = exec.at(i);
        if (inQuotes) {
            if (ch == QLatin1Char('\\') && i + 1 < exec.size())
                current.append(exec.at(++i));
            else if (ch == QLatin1Char('"'))
                inQuotes = false;
            else
                current.append(ch);
        } else if (ch == QLatin1Char('"')) {
            inQuotes = any = true;
        } else if (ch.isSpace()) {
            if (any || !current.isEmpty())
                args.append(current);
            current.clear();
            any = false;
        } else {
            current.append(ch);
        }
    }
    // No space follows the last argument, so it is added here; an unclosed quote also ends with
    // the text.
    if (any || !current.isEmpty())
        args.append(current);
    return args;
}

bool isTrue(const QString& value)
{
    return value.trimmed() == QLatin1String("true");
}
} // namespace

QString DesktopEntry::nameIn(const QString& locale) const
{
    // The parts come off from the right: sr_RS.UTF-8@latin loses "latin" as the modifier, then the
    // encoding, and then splits into "sr" and "RS". The keys tried are sr_RS@latin, sr_RS,
    // sr@latin and sr.
    QString lang = locale, country, modifier;
    if (const qsizetype at = lang.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = lang.mid(at + 1);
        lang.truncate(at);
    }
    if (const qsizetype dot = lang.indexOf(QLatin1Char('.')); dot >= 0)
        lang.truncate(dot);
    if (const qsizetype sep = lang.indexOf(QLatin1Char('_')); sep >= 0) {
        country = lang.mid(sep + 1);
        lang.truncate(sep);
    }
    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << lang + u'_' + country + u'@' + modifier;
    if (!country.isEmpty())
        keys << lang + u'_' + country;
    if (!modifier.isEmpty())
        keys << lang + u'@' + modifier;
    keys << lang;
    // An empty translation counts as a missing one, so the search goes on to the next, less
    // specific key.
    for (const QString& key : keys) {
        const QString value = localizedNames.value(key);
        if (!value.isEmpty())
            return value;
    }
    return name;
}

QString DesktopEntry::programOf(const QString& exec)
{
    const QStringList args = execArguments(exec);
    qsizetype i = 0;
    // Assignments and options after env are skipped: env LANG=C foo --bar gives foo. The bounds
    // checks matter because env may be the last word, which leaves no program.
    if (i < args.size() && args.at(i) == QLatin1String("env")) {
        ++i;
        while (i < args.size() && (args.at(i).contains(QLatin1Char('=')) || args.at(i).startsWith(u'-')))
            ++i;
    }
    return i < args.size() ? args.at(i) : QString();
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& id)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    bool inGroup = false, sawGroup = false;
    QString type;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Each group header decides anew whether the following keys count, so the Name and Exec of
        // an action group cannot overwrite those of the entry.
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        // For a localized key such as Name[de], 8 characters long, mid(5, 8 - 6) below cuts out
        // "de".
        const QString key = line.left(eq).trimmed();
        // Trimming comes before unescaping, so a space written as \s at either end of a value
        // survives.
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key.startsWith(QLatin1String("Name[")) && key.endsWith(u']'))
            entry.localizedNames.insert(key.mid(5, key.size() - 6), value);
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Exec"))
            entry.execProgram = programOf(value);
        else if (key == QLatin1String("StartupWMClass"))
            entry.startupWMClass = value;
        else if (key == QLatin1String("NoDisplay"))
            entry.noDisplay = isTrue(value);
        else if (key == QLatin1String("Hidden"))
            entry.hidden = isTrue(value);
    }
    // Type is checked only after the loop because the keys may come in any order.
    if (!sawGroup || type != QLatin1String("Application"))
        return std::nullopt;
    return entry;
}
