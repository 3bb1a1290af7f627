#include "Core/SearchToken.h"

#include <gtest/gtest.h>

TEST(SearchToken, FindsTheWordAnywhereAndOnlyWhole)
{
    const struct {
        const char* word;
        const char* text;
        bool found;
    } cases[] = {
        {"quartz", "quartz at the start", true},
        {"quartz", "at the end quartz", true},
        {"quartz", "in the quartzmiddle", true},
        {"quartz", "quart quartx uartz quarz", false},
        {"zz", "z z zz", true},   // the rare byte repeats before the match
        {"azb", "azazazb", true}, // partial matches around the rare byte
        {"azb", "az", false},     // word longer than the text
        {"z", "z", true},
        {"the", "a then", true}, // only common letters: a plain substring search
        {"eee", "ee ee e", false},
        {"\xC3\xA9", "caf\xC3\xA9", true}, // UTF-8 of é
        {"", "anything", true},
        {"x", "", false},
        // A to Z in the text count as a to z; nothing else is folded.
        {"quartz", "QUARTZ at the start", true},
        {"quartz", "at the end of a text longer than one block: QuArTz", true},
        {"quartz", "QUARTX and QUART and UARTZ, longer than one block", false},
        {"QUARTZ", "quartz", true}, // the word is lower-cased too
        {"z", "Z", true},
        {"\xC3\xA9", "caf\xC3\x89", false}, // É is not folded: such texts keep a lower-cased copy
        {"[", "{ and more than sixteen bytes {", false},
        {"@", "` and more than sixteen bytes `", false},
        {"a[", "A[ and more than sixteen bytes", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchToken(QByteArray(c.word)).isIn(QByteArrayView(c.text)), c.found) << c.word << " in " << c.text;
}

TEST(SearchToken, FindsTheWordAtEveryPlaceOfTextsOfEveryLength)
{
    // Around the sixteen or thirty-two places looked at together: the word first, last, and across every block's
    // edge, in texts short enough to be copied and long enough for the wide scan.
    for (const char* word : {"q", "zq", "Qu", "nebula"}) {
        const SearchToken token{QByteArray(word)};
        const qsizetype m = qsizetype(qstrlen(word));
        for (qsizetype length = m; length <= 140; ++length) {
            const QByteArray filler(length, 'e');
            EXPECT_FALSE(token.isIn(filler)) << word << " in " << length << " bytes";
            for (qsizetype at = 0; at + m <= length; ++at) {
                QByteArray text = filler;
                text.replace(at, m, QByteArray(word).toUpper());
                EXPECT_TRUE(token.isIn(text)) << word << " at " << at << " of " << length;
                // One byte of the word changed: no match anywhere.
                text[at + m - 1] = 'e';
                EXPECT_FALSE(token.isIn(text)) << word << " broken at " << at << " of " << length;
            }
        }
    }
}
