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
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchToken(QByteArray(c.word)).isIn(QByteArrayView(c.text)), c.found) << c.word << " in " << c.text;
}
