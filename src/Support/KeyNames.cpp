#include "Support/KeyNames.h"

#include "Support/DesktopWords.h"
#include "Support/FrameworkLanguage.h"
#include "Support/L10n.h"

namespace {

// The names Qt's key sequences use, in the context its catalogues translate them in.
const char* modifierName(QChar glyph)
{
    switch (glyph.unicode()) {
    case 0x2318:
        return "Ctrl"; // ⌘
    case 0x2325:
        return "Alt"; // ⌥
    case 0x2303:
        return "Super"; // ⌃
    case 0x21E7:
        return "Shift"; // ⇧
    default:
        return nullptr;
    }
}

const char* keyName(QChar glyph)
{
    switch (glyph.unicode()) {
    case 0x232B:
        return "Backspace"; // ⌫
    case 0x21A9:            // ↩
    case 0x23CE:
        return "Enter"; // ⏎
    case 0x21E5:
        return "Tab"; // ⇥
    default:
        return nullptr;
    }
}

QString translated(const char* name, AppLanguage language)
{
    return FrameworkLanguage::translate(AppLanguages::toString(language), "QShortcut", name);
}

} // namespace

QString KeyNames::native(const QString& text, AppLanguage language)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    // Each pass either writes one combination or copies one character, so i always moves forward.
    // In "⌘V" the first glyph gives Ctrl, V is added because a modifier came before it, and the
    // result is "Ctrl+V".
    while (i < text.size()) {
        QStringList names;
        while (i < text.size() && modifierName(text.at(i)))
            names.append(translated(modifierName(text.at(i++)), language));
        if (i < text.size()) {
            const QChar next = text.at(i);
            // A key glyph counts even without a modifier. An ordinary character joins only after
            // one, and a space ends the combination: "⌘ key" becomes "Ctrl key".
            if (keyName(next)) {
                names.append(translated(keyName(next), language));
                ++i;
            } else if (!names.isEmpty() && !next.isSpace()) {
                names.append(next);
                ++i;
            }
        }
        if (names.isEmpty())
            out.append(text.at(i++));
        else
            out.append(names.join(u'+'));
    }
    return out;
}

QStringList KeyNames::native(const QStringList& keys, AppLanguage language)
{
    QStringList out;
    out.reserve(keys.size());
    for (const QString& key : keys)
        out.append(native(key, language));
    return out;
}

QString KeyNames::string(const L10n& l10n, const QString& key)
{
    return native(DesktopWords::native(l10n.string(key), l10n.language()), l10n.language());
}
