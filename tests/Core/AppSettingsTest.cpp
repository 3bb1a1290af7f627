/*
 * Runs AppSettings over a real defaults file in a temporary folder, with a fake login item and a
 * sink that counts clearings. Stored values are checked by parsing the file directly, so a value
 * held only in memory does not pass. A next launch is played by dropping the settings object, then
 * the UserDefaults under it, and making both again from the same file. That order matters, because
 * the settings are built on a reference to the defaults.
 */
#include "Core/AppSettings.h"

#include "Platform/UserDefaults.h"
#include "support/FakeLoginItem.h"
#include "support/RecordingUsageSink.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
class AppSettingsTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("defaults.json")); }
    // Created on first use, so a test can put a file at path() beforehand. After
    // m_defaults.reset() the next call opens the file anew, as a new process would.
    UserDefaults& defaults()
    {
        if (!m_defaults)
            m_defaults = std::make_unique<UserDefaults>(path());
        return *m_defaults;
    }
    std::unique_ptr<AppSettings> make() { return std::make_unique<AppSettings>(defaults(), loginItem, sink); }
    // A missing or unreadable file gives an empty object, so a lookup in it finds no keys.
    QJsonObject onDisk() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject{};
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeLoginItem loginItem;
    RecordingUsageSink sink;
};
} // namespace

TEST_F(AppSettingsTest, FreshUserGetsTheDefaultsAndIsRegisteredAtLogin)
{
    // Construction alone does the first-launch work: it stores the login setting and registers the
    // login item, without any setter being called.
    auto s = make();
    EXPECT_FALSE(s->onboardingCompleted());
    EXPECT_TRUE(s->launchAtLogin());
    EXPECT_FALSE(s->languageCode().has_value());
    EXPECT_EQ(s->historyLimit(), 500);
    EXPECT_EQ(s->historyRetentionDays(), 0);
    EXPECT_TRUE(s->moveToTopOnPaste());
    EXPECT_FALSE(s->copyInsteadOfPaste());
    EXPECT_FALSE(s->alwaysPlainText());
    EXPECT_FALSE(s->restoreClipboardAfterPaste());
    EXPECT_FALSE(s->clearOnQuit());
    EXPECT_FALSE(s->monitoringPaused());
    EXPECT_TRUE(s->builtInExclusionsEnabled());
    EXPECT_TRUE(s->excludedBundleIDs().isEmpty());
    EXPECT_TRUE(s->crashReportingEnabled());
    EXPECT_TRUE(s->improveDataSharing());

    // Only "launchAtLogin" is written, and the login item registered once.
    EXPECT_EQ(onDisk().keys(), QStringList{QStringLiteral("launchAtLogin")});
    EXPECT_TRUE(onDisk().value(QStringLiteral("launchAtLogin")).toBool());
    EXPECT_TRUE(loginItem.registered);
    EXPECT_EQ(loginItem.calls, 1);

    // A later launch registers nothing.
    s.reset();
    m_defaults.reset();
    // The object is discarded at once, since constructing it is what could register again. The
    // count stays at 1 because the file now holds "launchAtLogin".
    make();
    EXPECT_EQ(loginItem.calls, 1);
}

TEST_F(AppSettingsTest, StoredValuesOfTheWrongTypeOrOutOfRangeReadAsDefaults)
{
    // Each row stores one value and checks three settings, so a bad value must not disturb its
    // neighbours either. A limit has to be a whole number above zero: the string "100", 0, -3 and
    // 2.5 all read as 500, while 100 is taken. Retention may be 0 but not negative. A flag has to
    // be a real boolean, so neither 1 nor "true" pauses monitoring.
    const struct {
        const char* key;
        QJsonValue stored;
        int expectedLimit;
        int expectedRetention;
        bool expectedPaused;
    } cases[] = {
        {"historyLimit", QJsonValue(QStringLiteral("100")), 500, 0, false},
        {"historyLimit", QJsonValue(0), 500, 0, false},
        {"historyLimit", QJsonValue(-3), 500, 0, false},
        {"historyLimit", QJsonValue(2.5), 500, 0, false},
        {"historyLimit", QJsonValue(100), 100, 0, false},
        {"historyRetentionDays", QJsonValue(-1), 500, 0, false},
        {"historyRetentionDays", QJsonValue(7), 500, 7, false},
        {"monitoringPaused", QJsonValue(QStringLiteral("true")), 500, 0, false},
        {"monitoringPaused", QJsonValue(1), 500, 0, false},
        {"monitoringPaused", QJsonValue(true), 500, 0, true},
    };
    for (const auto& c : cases) {
        // Both the object and its file are dropped, so no value from the row before is left over.
        m_defaults.reset();
        QFile::remove(path());
        defaults().setValue(QString::fromLatin1(c.key), c.stored);
        auto s = make();
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s->historyLimit(), c.expectedLimit);
        EXPECT_EQ(s->historyRetentionDays(), c.expectedRetention);
        EXPECT_EQ(s->monitoringPaused(), c.expectedPaused);
    }
}

TEST_F(AppSettingsTest, OnlyOnboardingUsesTheLenientBooleanRead)
{
    // The same string "YES" counts as true for onboarding and is ignored for clearOnQuit, which
    // then reads as its default, false.
    defaults().setValue(QStringLiteral("onboardingCompleted"), QStringLiteral("YES"));
    defaults().setValue(QStringLiteral("clearOnQuit"), QStringLiteral("YES"));
    // A lone string is not taken as a list with one element, so the exclusions read as empty.
    defaults().setValue(QStringLiteral("excludedBundleIDs"), QJsonValue(QStringLiteral("com.a")));
    auto s = make();
    EXPECT_TRUE(s->onboardingCompleted());
    EXPECT_FALSE(s->clearOnQuit());
    EXPECT_TRUE(s->excludedBundleIDs().isEmpty());
}

TEST_F(AppSettingsTest, SettingWritesThroughAtOnceAndAnnouncesBeforeStoring)
{
    auto s = make();
    // Starts at -1, which is no possible limit, so a signal that did not arrive cannot be mistaken
    // for the old value.
    int limitSeenBefore = -1;
    // Reads the setting from inside the signal. Seeing 500 there, although 100 is being set,
    // proves that willChange comes before the value is stored.
    QObject::connect(s.get(), &AppSettings::willChange, s.get(), [&](const QString& key) {
        if (key == QLatin1String("historyLimit"))
            limitSeenBefore = s->historyLimit();
    });
    QSignalSpy changed(s.get(), &AppSettings::changed);

    s->setHistoryLimit(100);
    s->setExcludedBundleIDs({QStringLiteral("org.example.App")});
    s->setLanguageCode(QStringLiteral("fr"));

    EXPECT_EQ(limitSeenBefore, 500);
    EXPECT_EQ(changed.count(), 3);
    // No save call and no turn of the event loop lies between the setters and this read, so each
    // setter must have written the file itself.
    const QJsonObject disk = onDisk();
    EXPECT_EQ(disk.value(QStringLiteral("historyLimit")).toInt(), 100);
    EXPECT_EQ(disk.value(QStringLiteral("excludedBundleIDs")).toArray().first().toString(),
              QStringLiteral("org.example.App"));
    EXPECT_EQ(disk.value(QStringLiteral("languageCode")).toString(), QStringLiteral("fr"));

    // An absent language removes the key instead of storing an empty value.
    s->setLanguageCode(std::nullopt);
    EXPECT_FALSE(onDisk().contains(QStringLiteral("languageCode")));

    // A value that would empty the history is never taken.
    s->setHistoryLimit(0);
    // The limit was 100 before this call. Setting 0 does not keep that 100 but brings back the
    // default of 500.
    EXPECT_EQ(s->historyLimit(), 500);
}

TEST_F(AppSettingsTest, TurningStatisticsOffDeletesTheQueueTurningOnDoesNot)
{
    auto s = make();
    // Sharing is on by default, so this sets the value it already has and must leave the queue
    // alone.
    s->setImproveDataSharing(true);
    EXPECT_EQ(sink.clearCount, 0);
    s->setImproveDataSharing(false);
    EXPECT_EQ(sink.clearCount, 1);
}

TEST_F(AppSettingsTest, LoginItemFollowsTheSettingAndAFailureKeepsTheValue)
{
    auto s = make();
    // A fresh user is registered during construction, so there is a registration here to take
    // back.
    s->setLaunchAtLogin(false);
    EXPECT_FALSE(loginItem.registered);
    // From here on the fake refuses to register. The setting still becomes true and is stored, so
    // it holds what the user chose and can differ from the real state of the login item.
    loginItem.fail = true;
    s->setLaunchAtLogin(true);
    EXPECT_TRUE(s->launchAtLogin());
    EXPECT_FALSE(loginItem.registered);
    EXPECT_TRUE(onDisk().value(QStringLiteral("launchAtLogin")).toBool());
}

TEST_F(AppSettingsTest, EnvironmentPropsNeverCarryTheExcludedIdentifiers)
{
    auto s = make();
    s->setExcludedBundleIDs({QStringLiteral("org.secret.App"), QStringLiteral("com.other")});
    s->setHistoryRetentionDays(30);
    const QVariantMap props = s->environmentPropsOf();
    // Two identifiers are stored and only their number, 2, is reported.
    EXPECT_EQ(props.value(QStringLiteral("excludedApps")).toInt(), 2);
    EXPECT_EQ(props.value(QStringLiteral("retentionDays")).toInt(), 30);
    EXPECT_EQ(props.value(QStringLiteral("historyLimit")).toInt(), 500);
    // The fixed number of keys makes a newly added property fail here, so it has to be looked at
    // before it is reported.
    EXPECT_EQ(props.keys().size(), 6);
    for (const QVariant& v : props)
        EXPECT_FALSE(v.toString().contains(QLatin1String("secret")));
}

TEST_F(AppSettingsTest, ADamagedFileGivesTheDefaultsAndKeepsTheLoginItemAsItIs)
{
    // Both states are tried because the recovered setting must come from the login item: a fixed
    // default of true would fail the first round, and the false in the damaged file would fail the
    // second.
    for (const bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "registered" : "not registered");
        m_defaults.reset();
        // Also removes the copy set aside in the round before, so that the count at the end is for
        // this round alone.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The closing brace is missing, so the file does not parse as a whole. Its
            // "monitoringPaused":true must not come through, although that part is readable.
            f.write(R"({"launchAtLogin":false,"monitoringPaused":true)");
        }
        loginItem = FakeLoginItem{};
        loginItem.registered = registered;

        auto s = make();
        EXPECT_FALSE(s->monitoringPaused());
        EXPECT_EQ(s->launchAtLogin(), registered);
        // Not a first launch: the login item is left as the user had it, now and at the next launch.
        EXPECT_EQ(loginItem.calls, 0);
        // The file is written anew with the login setting alone. Having that key stored keeps the
        // next launch from being treated as a first one.
        EXPECT_EQ(onDisk(), QJsonObject({{QStringLiteral("launchAtLogin"), registered}}));
        s.reset();
        m_defaults.reset();
        EXPECT_EQ(make()->launchAtLogin(), registered);
        EXPECT_EQ(loginItem.calls, 0);
        EXPECT_EQ(loginItem.registered, registered);
        // The damaged file is kept under a new name rather than lost. There is still just one such
        // copy after the second launch, which found a readable file.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files).size(), 1);
    }
}
