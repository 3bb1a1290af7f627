/*
 * Registers a login item on a small file system that is full, expects a reason and no entry, then
 * frees the space and registers again.
 */
#include "Platform/LoginItem.h"

#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(XdgLoginItem, AFullDiskIsAFailureWithItsReasonAndLeavesNoEntry)
{
    SmallFileSystem fs;
    if (!fs.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root: " << fs.error().toStdString();
    const QString autostart = fs.path() + QStringLiteral("/autostart");
    ASSERT_TRUE(QDir().mkpath(autostart));
    XdgLoginItem item(QStringLiteral("/usr/bin/tovanelle"), autostart);
    ASSERT_TRUE(fs.fill());

    QString error;
    EXPECT_FALSE(item.registerItem(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(item.isRegistered());

    // The same object tries again, so the failed attempt must leave nothing behind that blocks a
    // later one.
    fs.release();
    EXPECT_TRUE(item.registerItem(&error));
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/usr/bin/tovanelle\""));
}
