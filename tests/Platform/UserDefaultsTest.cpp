#include "Platform/UserDefaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QJsonObject readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}
} // namespace

TEST(UserDefaults, ValuesKeepTheirJsonTypeAcrossARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/defaults.json"));
    {
        UserDefaults d(path);
        d.setBool(QStringLiteral("b"), true);
        d.setInteger(QStringLiteral("i"), 500);
        d.setString(QStringLiteral("s"), QStringLiteral("500"));
        d.setStringList(QStringLiteral("l"), {QStringLiteral("a"), QStringLiteral("b")});
        d.setDouble(QStringLiteral("d"), 1.5);
    }
    UserDefaults d(path);
    EXPECT_EQ(d.boolean(QStringLiteral("b")), true);
    EXPECT_EQ(d.integer(QStringLiteral("i")), 500);
    // A string never reads as an integer, nor a number as a string.
    EXPECT_FALSE(d.integer(QStringLiteral("s")).has_value());
    EXPECT_FALSE(d.string(QStringLiteral("i")).has_value());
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
    EXPECT_EQ(readFile(path).value(QStringLiteral("languageCode")).toString(), QStringLiteral("fr"));
    d.remove(QStringLiteral("languageCode"));
    EXPECT_FALSE(readFile(path).contains(QStringLiteral("languageCode")));
    EXPECT_FALSE(d.contains(QStringLiteral("languageCode")));
}

TEST(UserDefaults, LenientBooleanRead)
{
    QTemporaryDir dir;
    UserDefaults d(dir.filePath(QStringLiteral("defaults.json")));
    const struct {
        QJsonValue stored;
        bool expected;
    } cases[] = {
        {QJsonValue(true), true}, {QJsonValue(false), false}, {QJsonValue(1), true},
        {QJsonValue(0), false},   {QJsonValue(QStringLiteral("YES")), true}, {QJsonValue(QStringLiteral("no")), false},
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
