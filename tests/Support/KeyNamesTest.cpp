/*
 * Checks that texts written with key glyphs are shown with key names in the chosen language, as
 * "⌘⇧V" becomes "Strg+Umschalt+V" in German. Hand-written cases fix the exact result of
 * KeyNames::native, and a second test runs KeyNames::string over the table texts that contain a
 * glyph. That test applies one language after another, which changes settings of the whole
 * process, so it resets them at its end.
 */
#include "Support/KeyNames.h"

#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
#include "Support/L10n.h"
#include "Support/LocalizationTables.h"
#include "support/TempHome.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct NameCase {
    AppLanguage language;
    const char* text;
    const char* shown;
};

class KeyNamesNative : public ::testing::TestWithParam<NameCase> {};

const QString glyphs = QStringLiteral("⌘⌥⌃⇧⌫↩⏎⇥");

// Compares one QChar at a time, which is enough because each listed glyph is a single UTF-16 unit.
bool hasGlyph(const QString& text)
{
    for (const QChar ch : text)
        if (glyphs.contains(ch))
            return true;
    return false;
}

} // namespace

TEST_P(KeyNamesNative, NamesTheKeysAsThisDesktopDoesInTheLanguage)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(KeyNames::native(QString::fromUtf8(c.text), c.language), QString::fromUtf8(c.shown))
        << AppLanguages::toString(c.language).toStdString() << " " << c.text;
}

// Since ⌘ is shown as Ctrl, ⌃ has to become something else, here Super; otherwise ⌘P and ⌃P would
// read the same. A plus sign joins a glyph only to a key that follows directly: "⌘↩ Copy" gives
// "Ctrl+Enter Copy", and "⌘ alone" gives "Ctrl alone".
INSTANTIATE_TEST_SUITE_P(
    Texts, KeyNamesNative,
    ::testing::Values(NameCase{AppLanguage::en, "⌘⇧V", "Ctrl+Shift+V"}, NameCase{AppLanguage::en, "↩", "Enter"},
                      NameCase{AppLanguage::en, "⌘↩ Copy", "Ctrl+Enter Copy"},
                      NameCase{AppLanguage::en, "⌥↩", "Alt+Enter"}, NameCase{AppLanguage::en, "⌘P", "Ctrl+P"},
                      NameCase{AppLanguage::en, "⌘⌫", "Ctrl+Backspace"}, NameCase{AppLanguage::en, "⇥", "Tab"},
                      NameCase{AppLanguage::en, "⌘9", "Ctrl+9"}, NameCase{AppLanguage::en, "⌃P", "Super+P"},
                      NameCase{AppLanguage::en, "Copied — press ⌘V to paste", "Copied — press Ctrl+V to paste"},
                      NameCase{AppLanguage::en, "⏎ copies without pasting. ⌘⏎ pastes right away",
                               "Enter copies without pasting. Ctrl+Enter pastes right away"},
                      NameCase{AppLanguage::en, "anytime with ⌘⇧V.", "anytime with Ctrl+Shift+V."},
                      NameCase{AppLanguage::en, "⌘ alone", "Ctrl alone"},
                      NameCase{AppLanguage::en, "no keys here", "no keys here"}, NameCase{AppLanguage::en, "", ""},
                      NameCase{AppLanguage::de, "⌘⇧V", "Strg+Umschalt+V"},
                      NameCase{AppLanguage::de, "⌘⌫", "Strg+Rücktaste"}, NameCase{AppLanguage::fr, "⌘⇧V", "Ctrl+Maj+V"},
                      NameCase{AppLanguage::ja, "⌘V を押して", "Ctrl+V を押して"}));

// Every text of every language that names keys comes out in key names, and the tables keep their glyphs.
TEST(KeyNames, EveryTableTextThatNamesKeysIsDrawnWithoutGlyphs)
{
    TempHome home;
    UserDefaults defaults{home.configHome() + QStringLiteral("/defaults.json")};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    int named = 0;
    for (const AppLanguage language : AppLanguages::allCases()) {
        l10n.apply(AppLanguages::toString(language));
        const LocalizationTables::Table& table = LocalizationTables::table(language);
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            if (!hasGlyph(it.value()))
                continue;
            ++named;
            const QString shown = KeyNames::string(l10n, it.key());
            EXPECT_FALSE(hasGlyph(shown)) << it.key().toStdString() << ": " << shown.toStdString();
            // The plain lookup must still return the glyphs: key names are put in when a text is
            // shown, not stored in the tables.
            EXPECT_TRUE(hasGlyph(l10n.string(it.key()))) << it.key().toStdString();
        }
    }
    // Keeps the loop from passing just because it found nothing to check. The bound is 98 texts,
    // an average of seven for each of fourteen languages.
    EXPECT_GE(named, 14 * 7);
    FrameworkLanguage::setCode(std::nullopt);
    // Applying a language also sets the default locale, and this test has no fixture that would
    // restore it.
    QLocale::setDefault(QLocale::system());
}
