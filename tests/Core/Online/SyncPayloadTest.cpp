/*
 * Checks how settings travel between devices as a JSON text. SyncPayload::from takes the values
 * from the settings and blob writes them out; on the other side fromBlob reads the text and apply
 * puts the values into the local settings. Text that is no JSON object gives no payload, while a
 * single unacceptable value is left out and the others still apply. A missing language is the
 * exception among missing fields, since it clears the local choice.
 */
#include "Core/Online/SyncPayload.h"

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncPayload, LocalBlobListsItsKeysSortedAndCompactWithoutAnUnchosenLanguage)
{
    SettingsFixture f;
    EXPECT_EQ(SyncPayload::from(f.settings()).blob(),
              QStringLiteral("{\"alwaysPlainText\":false,\"builtInExclusionsEnabled\":true,\"clearOnQuit\":false,"
                             "\"excludedBundleIDs\":[],\"historyLimit\":500,\"historyRetentionDays\":0,"
                             "\"improveDataSharing\":true,\"moveToTopOnPaste\":true,"
                             "\"restoreClipboardAfterPaste\":false}"));

    f.settings().setLanguageCode(QStringLiteral("zh-Hant"));
    f.settings().setExcludedBundleIDs({QStringLiteral("org.b"), QStringLiteral("org.a")});
    // Keys are sorted, but the excluded IDs keep the order in which they were set, org.b before
    // org.a. The language now appears in its sorted place.
    EXPECT_EQ(SyncPayload::from(f.settings()).blob(),
              QStringLiteral("{\"alwaysPlainText\":false,\"builtInExclusionsEnabled\":true,\"clearOnQuit\":false,"
                             "\"excludedBundleIDs\":[\"org.b\",\"org.a\"],\"historyLimit\":500,"
                             "\"historyRetentionDays\":0,\"improveDataSharing\":true,\"languageCode\":\"zh-Hant\","
                             "\"moveToTopOnPaste\":true,\"restoreClipboardAfterPaste\":false}"));
}

TEST(SyncPayload, RemoteValuesReplaceLocalOnesAndAMissingLanguageFollowsTheSystem)
{
    SettingsFixture local;
    local.settings().setLanguageCode(QStringLiteral("fr"));
    local.settings().setHistoryLimit(200);

    // Leaves out historyLimit, builtInExclusionsEnabled and languageCode on purpose, to show what
    // a missing field does.
    const auto remote = SyncPayload::fromBlob(QStringLiteral(
        "{\"alwaysPlainText\":true,\"clearOnQuit\":true,\"excludedBundleIDs\":[\"org.x\"],\"historyRetentionDays\":7,"
        "\"improveDataSharing\":false,\"moveToTopOnPaste\":false}"));
    ASSERT_TRUE(remote);
    remote->apply(local.settings());

    const AppSettings& s = local.settings();
    // The local "fr" is gone while the local limit of 200 stays: a missing language means "follow
    // the system", a missing limit means "no change".
    EXPECT_EQ(s.languageCode(), std::nullopt);
    EXPECT_EQ(s.historyLimit(), 200);
    EXPECT_EQ(s.historyRetentionDays(), 7);
    EXPECT_TRUE(s.alwaysPlainText());
    EXPECT_TRUE(s.clearOnQuit());
    EXPECT_FALSE(s.moveToTopOnPaste());
    EXPECT_FALSE(s.improveDataSharing());
    EXPECT_EQ(s.excludedBundleIDs(), QStringList{QStringLiteral("org.x")});
    // Looks past the settings object into the stored defaults: the language key is removed there,
    // and the new retention is written.
    EXPECT_EQ(local.defaults->string(QStringLiteral("languageCode")), std::nullopt);
    EXPECT_EQ(local.defaults->integer(QStringLiteral("historyRetentionDays")), 7);

    // What one device pushes, another reads back unchanged.
    SettingsFixture other;
    other.settings().setLanguageCode(QStringLiteral("pt-BR"));
    other.settings().setExcludedBundleIDs({QStringLiteral("a"), QStringLiteral("b")});
    const SyncPayload sent = SyncPayload::from(other.settings());
    EXPECT_EQ(SyncPayload::fromBlob(sent.blob()), sent);
}

TEST(SyncPayload, ValuesTheSettingsDoNotAcceptAreLeftOutAndTheRestApplies)
{
    struct Case {
        const char* field;
        // Raw JSON pasted into the blob, quotes included, so a case can have the wrong type as
        // well as a wrong value.
        const char* json;
    };
    // Covers wrong ranges, fractions, wrong types and unknown codes. "EN" fails on its case alone,
    // and one number in the ID list rejects the whole list rather than just that entry.
    const Case cases[] = {
        {"historyLimit", "0"},
        {"historyLimit", "-5"},
        {"historyLimit", "2.5"},
        {"historyLimit", "\"300\""},
        {"historyLimit", "1e12"},
        {"historyRetentionDays", "-1"},
        {"historyRetentionDays", "true"},
        {"languageCode", "\"xx\""},
        {"languageCode", "\"EN\""},
        {"languageCode", "42"},
        {"excludedBundleIDs", "[\"org.a\",1]"},
        {"excludedBundleIDs", "\"org.a\""},
        {"moveToTopOnPaste", "\"false\""},
        {"improveDataSharing", "0"},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, filled with values unlike the defaults: a limit of 200 that
        // survives cannot be mistaken for a reset to 500.
        SettingsFixture f;
        f.settings().setLanguageCode(QStringLiteral("de"));
        f.settings().setHistoryLimit(200);
        f.settings().setHistoryRetentionDays(30);
        f.settings().setExcludedBundleIDs({QStringLiteral("org.kept")});
        // Without a language the blob would make the interface follow the system; it names the local one.
        const QString language = QString::fromUtf8(c.field) == QLatin1String("languageCode")
                                     ? QString()
                                     : QStringLiteral(",\"languageCode\":\"de\"");
        // For the first case the text is
        // {"clearOnQuit":true,"languageCode":"de","historyLimit":0}. When the field under test is
        // the language, the first part is empty, so the key does not occur twice.
        const auto remote =
            SyncPayload::fromBlob(QStringLiteral("{\"clearOnQuit\":true%1,\"%2\":%3}")
                                      .arg(language, QString::fromUtf8(c.field), QString::fromUtf8(c.json)));
        ASSERT_TRUE(remote) << c.field << " " << c.json;
        remote->apply(f.settings());

        const AppSettings& s = f.settings();
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        // Off by default, so finding it on shows that the good part of the blob was applied
        // despite the bad field.
        EXPECT_TRUE(s.clearOnQuit());
        EXPECT_EQ(s.historyLimit(), 200);
        EXPECT_EQ(s.historyRetentionDays(), 30);
        EXPECT_EQ(s.languageCode(), QStringLiteral("de"));
        EXPECT_EQ(s.excludedBundleIDs(), QStringList{QStringLiteral("org.kept")});
        // Both are on by default, so a text "false" or a number 0 converted to a boolean would
        // show up here as off.
        EXPECT_TRUE(s.moveToTopOnPaste());
        EXPECT_TRUE(s.improveDataSharing());
    }
}

TEST(SyncPayload, TextThatIsNoJsonObjectDecodesToNothing)
{
    // Valid JSON is not enough: an array, a string and null are refused as well, as are a
    // truncated object and a complete one with text after it.
    for (const char* text : {"", "[]", "\"x\"", "{\"historyLimit\":", "null", "{} trailing"})
        EXPECT_EQ(SyncPayload::fromBlob(QString::fromUtf8(text)), std::nullopt) << text;
}

} // namespace
