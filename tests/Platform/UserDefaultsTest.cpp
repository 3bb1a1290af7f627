/*
 * Writes settings through UserDefaults and reads them back, through a second object or from the
 * raw file, so the checks see what reached the disk and not what one object holds in memory. The
 * first tests cover types and immediate saving. The later ones cover a file that does not parse,
 * which is moved aside before anything is written, and a disk that refuses writes, where the old
 * file stays and the unsaved values go out with the next change. Those need a small file system of
 * their own and are skipped where it cannot be mounted.
 */
#include "Platform/UserDefaults.h"

#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {
// A file that is missing or does not parse gives an empty object, so a check for an absent key
// should go with one that expects a key.
QJsonObject readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
// The other files beside the settings file.
QStringList asideOf(const QString& path)
{
    // Finds files moved aside as well as leftovers of a failed save, whatever their names.
    QStringList names = QFileInfo(path).dir().entryList(QDir::Files, QDir::Name);
    names.removeAll(QFileInfo(path).fileName());
    return names;
}
const QByteArray kPausedFile =
    R"({"launchAtLogin":false,"monitoringPaused":true,"excludedBundleIDs":["org.example.Vault"]})";
} // namespace

TEST(UserDefaults, ValuesKeepTheirJsonTypeAcrossARestart)
{
    QTemporaryDir dir;
    // The sub folder does not exist yet, so the first save has to make it.
    const QString path = dir.filePath(QStringLiteral("sub/defaults.json"));
    {
        UserDefaults d(path);
        d.setBool(QStringLiteral("b"), true);
        d.setInteger(QStringLiteral("i"), 500);
        d.setString(QStringLiteral("s"), QStringLiteral("500"));
        d.setStringList(QStringLiteral("l"), {QStringLiteral("a"), QStringLiteral("b")});
        d.setDouble(QStringLiteral("d"), 1.5);
    }
    // The first object is gone, so these values can come from the file alone.
    UserDefaults d(path);
    EXPECT_EQ(d.boolean(QStringLiteral("b")), true);
    EXPECT_EQ(d.integer(QStringLiteral("i")), 500);
    // A string never reads as an integer, nor a number as a string.
    EXPECT_FALSE(d.integer(QStringLiteral("s")).has_value());
    EXPECT_FALSE(d.string(QStringLiteral("i")).has_value());
    // 1.5 is a number but not a whole one: integer() gives nothing rather than a rounded value.
    EXPECT_FALSE(d.integer(QStringLiteral("d")).has_value());
    EXPECT_EQ(d.number(QStringLiteral("d")), 1.5);
    EXPECT_EQ(d.stringList(QStringLiteral("l")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(d.boolean(QStringLiteral("missing")).has_value());
}

TEST(UserDefaults, EveryChangeIsOnDiskAtOnceAndRemoveDeletesTheKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    UserDefaults d(path);
    d.setString(QStringLiteral("languageCode"), QStringLiteral("fr"));
    // Read while d still lives, so the change was saved by the call itself and not by the
    // destructor.
    EXPECT_EQ(readFile(path).value(QStringLiteral("languageCode")).toString(), QStringLiteral("fr"));
    d.remove(QStringLiteral("languageCode"));
    EXPECT_FALSE(readFile(path).contains(QStringLiteral("languageCode")));
    EXPECT_FALSE(d.contains(QStringLiteral("languageCode")));
}

// Unlike boolean(), which goes with the stored type, boolValue() also takes 1 and 0 and the words
// yes and no in either case shown, and gives false for a missing key.
TEST(UserDefaults, LenientBooleanRead)
{
    QTemporaryDir dir;
    UserDefaults d(dir.filePath(QStringLiteral("defaults.json")));
    const struct {
        QJsonValue stored;
        bool expected;
    } cases[] = {
        {QJsonValue(true), true},
        {QJsonValue(false), false},
        {QJsonValue(1), true},
        {QJsonValue(0), false},
        {QJsonValue(QStringLiteral("YES")), true},
        {QJsonValue(QStringLiteral("no")), false},
    };
    for (const auto& c : cases) {
        d.setValue(QStringLiteral("k"), c.stored);
        EXPECT_EQ(d.boolValue(QStringLiteral("k")), c.expected) << c.stored.toVariant().toString().toStdString();
    }
    EXPECT_FALSE(d.boolValue(QStringLiteral("absent")));
}

TEST(UserDefaults, AnUnreadableFileStartsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    UserDefaults d(path);
    EXPECT_FALSE(d.contains(QStringLiteral("anything")));
}

TEST(UserDefaults, AFileThatDoesNotParseIsMovedAsideAndNeverWrittenOver)
{
    QByteArray withNul = kPausedFile;
    // Position 20 is the s of the first "false", so the length stays the same and the damage sits
    // in the middle of the file.
    withNul[20] = '\0';
    const struct {
        const char* name;
        QByteArray contents;
    } cases[] = {
        {"one byte short", kPausedFile.chopped(1)},
        {"a NUL inside", withNul},
        {"an array, not an object", "[true]"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        // The file must be in place before UserDefaults is made, since the constructor is what
        // reads it and moves it aside.
        writeBytes(path, c.contents);

        UserDefaults d(path);
        EXPECT_TRUE(d.startedFromDamagedFile());
        EXPECT_FALSE(d.contains(QStringLiteral("monitoringPaused")));
        ASSERT_TRUE(d.movedAsidePath());
        EXPECT_TRUE(QFileInfo(*d.movedAsidePath()).fileName().startsWith(QStringLiteral("defaults.json.corrupt-")));
        // Exactly one file lies beside the settings, and it is the one reported.
        EXPECT_EQ(asideOf(path), QStringList{QFileInfo(*d.movedAsidePath()).fileName()});
        EXPECT_EQ(readBytes(*d.movedAsidePath()), c.contents);

        d.setBool(QStringLiteral("launchAtLogin"), true);
        // The new file starts from nothing: no value of the damaged one is carried over, and the
        // copy set aside keeps its bytes.
        EXPECT_EQ(readFile(path).keys(), QStringList{QStringLiteral("launchAtLogin")});
        EXPECT_EQ(readBytes(*d.movedAsidePath()), c.contents);
        // The save has left a good file at the path, so the next start reports no damage.
        EXPECT_FALSE(UserDefaults(path).startedFromDamagedFile());
    }

    // A good file is read as it is.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    writeBytes(path, kPausedFile);
    UserDefaults d(path);
    EXPECT_FALSE(d.startedFromDamagedFile());
    EXPECT_EQ(d.boolean(QStringLiteral("monitoringPaused")), true);
    EXPECT_TRUE(asideOf(path).isEmpty());
}

TEST(UserDefaults, ADamagedFileThatCannotBeMovedAsideIsNotWrittenOverUntilItCanBe)
{
    SmallFileSystem fs;
    if (!fs.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root: " << fs.error().toStdString();
    const QString path = fs.path() + QStringLiteral("/defaults.json");
    writeBytes(path, kPausedFile.chopped(1));
    // Nothing can be renamed on a read-only file system, so the constructor finds the damage but
    // cannot move the file.
    ASSERT_TRUE(fs.setReadOnly(true));

    UserDefaults d(path);
    EXPECT_TRUE(d.startedFromDamagedFile());
    // No path while the file is still in its place, so a caller can tell this from a completed
    // move.
    EXPECT_FALSE(d.movedAsidePath());
    ASSERT_TRUE(fs.setReadOnly(false));
    // Writable again, but the damaged file is still where it was: the next write moves it first.
    EXPECT_EQ(readBytes(path), kPausedFile.chopped(1));
    // This one call does both steps in order: it moves the damaged file aside and then writes the
    // new one. The other order would destroy the only copy of the old settings.
    d.setBool(QStringLiteral("launchAtLogin"), false);
    ASSERT_TRUE(d.movedAsidePath());
    EXPECT_EQ(readBytes(*d.movedAsidePath()), kPausedFile.chopped(1));
    EXPECT_EQ(readFile(path).keys(), QStringList{QStringLiteral("launchAtLogin")});
}

TEST(UserDefaults, AFullOrReadOnlyDiskKeepsTheOldFileAndTheNextChangeWritesEveryValue)
{
    SmallFileSystem fs;
    if (!fs.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root: " << fs.error().toStdString();
    const QString path = fs.path() + QStringLiteral("/config/defaults.json");
    // begin brings the fault on and end lifts it. Both return false when the file system could not
    // be changed, which stops the test.
    const struct {
        const char* name;
        std::function<bool()> begin;
        std::function<bool()> end;
    } faults[] = {
        {"a full disk", [&] { return fs.fill(); },
         [&] {
             fs.release();
             return true;
         }},
        {"a read-only folder", [&] { return fs.setReadOnly(true); }, [&] { return fs.setReadOnly(false); }},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Both rounds use the same path, so the file of the first is removed before the second
        // starts.
        QFile::remove(path);
        UserDefaults d(path);
        d.setBool(QStringLiteral("monitoringPaused"), true);
        const QByteArray before = readBytes(path);
        // An empty starting point would make the comparison after the failed save meaningless.
        ASSERT_FALSE(before.isEmpty());

        ASSERT_TRUE(fault.begin());
        // This save fails, but the object keeps the value in memory for the next one.
        d.setStringList(QStringLiteral("excludedBundleIDs"), {QStringLiteral("org.example.Vault")});
        EXPECT_EQ(readBytes(path), before);
        // A failed save must not leave a half-written file beside the settings either.
        EXPECT_TRUE(asideOf(path).isEmpty());
        EXPECT_EQ(UserDefaults(path).boolean(QStringLiteral("monitoringPaused")), true);

        ASSERT_TRUE(fault.end());
        // Only this key is set, yet the save writes all values, so the list that failed to reach
        // the disk before is now there too.
        d.setBool(QStringLiteral("onboardingCompleted"), true);
        const UserDefaults reread(path);
        EXPECT_FALSE(reread.startedFromDamagedFile());
        EXPECT_EQ(reread.boolean(QStringLiteral("monitoringPaused")), true);
        EXPECT_EQ(reread.stringList(QStringLiteral("excludedBundleIDs")),
                  QStringList{QStringLiteral("org.example.Vault")});
        EXPECT_EQ(reread.boolean(QStringLiteral("onboardingCompleted")), true);
    }
}
