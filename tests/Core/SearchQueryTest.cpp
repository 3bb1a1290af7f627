/*
 * Runs tables of query pairs and texts through SearchQuery. A query matches a text that contains
 * all its words in any order, and it narrows a broader query when each word of that one is a
 * substring of one of its own, so its matches are a subset of the earlier ones.
 */
#include "Core/SearchQuery.h"

#include <gtest/gtest.h>

TEST(SearchQuery, MatchesWhenEveryLowerCasedWordOccurs)
{
    // The keys are already lower case; folding is expected of the query alone. A blank query has
    // no words and so matches everything.
    const struct {
        const char* query;
        const char* key;
        bool matches;
    } cases[] = {
        {"alpha beta", "the beta alphabet", true},
        {"Alpha  BETA", "alpha beta", true},
        {"alpha beta", "alpha only", false},
        {" \t\n", "anything", true},
        {"", "", true},
        {"\xC3\x89t\xC3\xA9", "un \xC3\xA9t\xC3\xA9 chaud", true}, // "Été" finds "été"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchQuery(QString::fromUtf8(c.query)).matches(QByteArrayView(c.key)), c.matches)
            << c.query << " in " << c.key;
    }
}

TEST(SearchQuery, NarrowsOnlyWhenEveryBroaderWordLiesInsideOneOfItsWords)
{
    // Direction matters: "a b" lies inside "alpha beta" but not the reverse, so it does not
    // narrow.
    const struct {
        const char* query;
        const char* broader;
        bool narrows;
    } cases[] = {
        {"alph", "alp", true},      // typed on
        {"alpha b", "alpha", true}, // a word added
        {"beta alpha", "alpha beta", true},
        {"alphabet", "alpha bet", true}, // both words inside one
        {"ALPHA", "alp", true},
        {"x", "", true},
        {"alp", "alph", false},         // shortened
        {"alpha", "alpha beta", false}, // a word removed
        {"gamma", "alpha", false},      // replaced
        {"a b", "alpha beta", false},
        {"", "x", false},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t", true},
        {"et", "\xC3\xA9t", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchQuery(QString::fromUtf8(c.query)).narrows(SearchQuery(QString::fromUtf8(c.broader))), c.narrows)
            << "'" << c.query << "' after '" << c.broader << "'";
    }
}
