#pragma once

#include "Support/AppLanguage.h"

#include <QString>
#include <QStringList>

class L10n;

// The interface texts write keys with the glyphs of the keyboards they were first written for (⌘⇧V, ⌥↩,
// ⌘⌫). Views draw them as this desktop names its keys, in Qt's own words for the interface language:
// Ctrl+Shift+V, Alt+Enter, Strg+Rücktaste. Every text that names keys is drawn through here; the language
// tables keep their glyphs.
class KeyNames {
public:
    KeyNames() = delete;

    // Each combination in text — modifier glyphs and the one key after them, or a key glyph alone — as its
    // key names joined with "+": "press ⌘V" → "press Ctrl+V", "⌘↩ Copy" → "Ctrl+Enter Copy". ⌘ is Ctrl,
    // ⌥ Alt, ⌃ Super, ⇧ Shift, ⌫ Backspace, ↩ and ⏎ Enter, ⇥ Tab. Other text stays as it is.
    static QString native(const QString& text, AppLanguage language);
    // One name per key, for key caps: {"⌘", "⇧", "V"} → {"Ctrl", "Shift", "V"}.
    static QStringList native(const QStringList& keys, AppLanguage language);

    // The text of key in the localizer's language as a view draws it: its keys named, and the other
    // desktop's words in this desktop's (DesktopWords). Every text that may name keys or those words is
    // drawn through here ("palette.emptyBody", "toast.copiedManualPaste", the settings' notes, the
    // onboarding's pages).
    static QString string(const L10n& l10n, const QString& key);
};
