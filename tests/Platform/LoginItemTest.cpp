#include "Platform/LoginItem.h"

#include "support/EventLoop.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray execLine(const QString& entry)
{
    for (const QByteArray& line : readAll(entry).split('\n'))
        if (line.startsWith("Exec="))
            return line.mid(5);
    return {};
}
} // namespace

// The entry is read by a real desktop-entry reader (GLib's, as the GNOME session uses it): the program starts
// under its own path, whatever characters the path holds.
TEST(XdgLoginItem, TheEntryStartsTheProgramWhateverItsPathHolds)
{
    struct Case {
        QString folder;
        QByteArray exec; // for the program "<temp>/<folder>/prog"
    };
    const QList<Case> cases = {
        {u"plain"_s, R"("@/plain/prog")"},
        {u"with space"_s, R"("@/with space/prog")"},
        {u"100% sure"_s, R"(env "@/100%% sure/prog")"},
        {u"%f and %%"_s, R"(env "@/%%f and %%%%/prog")"},
        {u"say \"hi\""_s, R"("@/say \\"hi\\"/prog")"},
        {u"$HOME `id`"_s, R"("@/\\$HOME \\`id\\`/prog")"},
        {u"back\\slash"_s, R"("@/back\\\\slash/prog")"},
        {u"it's #1; a|b & <c> ~*?()"_s, R"("@/it's #1; a|b & <c> ~*?()/prog")"},
        {u"\u00e9t\u00e9 \u4e2d"_s, "\"@/\u00e9t\u00e9 \u4e2d/prog\""_ba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        QTemporaryDir dir;
        const QString out = dir.filePath(u"started"_s);
        const QString program = dir.path() + u'/' + c.folder + u"/prog"_s;
        ASSERT_TRUE(QDir().mkpath(dir.path() + u'/' + c.folder));
        {
            QFile script(program);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s' \"$0\" > '" + QFile::encodeName(out) + "'\n");
        }
        ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        XdgLoginItem item(program, dir.filePath(u"autostart"_s));
        QString error;
        ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
        QByteArray expected = c.exec;
        expected.replace('@', QFile::encodeName(dir.path()));
        EXPECT_EQ(execLine(item.entryPath()), expected);

        QProcess launcher;
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(u"gio"_s, {u"launch"_s, item.entryPath()});
        ASSERT_TRUE(launcher.waitForFinished(10000));
        EXPECT_EQ(launcher.exitCode(), 0);
        EXPECT_TRUE(EventLoop::waitUntil([&] { return readAll(out) == QFile::encodeName(program); }, 10000))
            << readAll(out).toStdString();
    }
}

// A path that no entry can carry is not registered, and the reason shows the character without breaking the
// log line it goes into.
TEST(XdgLoginItem, APathWithAControlCharacterIsNotRegistered)
{
    QTemporaryDir dir;
    for (const QChar control :
         {QChar(u'\n'), QChar(u'\r'), QChar(u'\t'), QChar(u'\x01'), QChar(u'\x7f'), QChar(u'\x85')}) {
        const QString program = dir.path() + u"/bad"_s + control + u"name/prog"_s;
        SCOPED_TRACE(int(control.unicode()));
        XdgLoginItem item(program, dir.filePath(u"autostart"_s));
        QString error;
        EXPECT_FALSE(item.registerItem(&error));
        EXPECT_FALSE(item.isRegistered());
        const QString shown = QStringLiteral("\\u{%1}").arg(QString::number(control.unicode(), 16).toUpper(), 4, u'0');
        EXPECT_EQ(error,
                  u"the program's path "_s + dir.path() + u"/bad"_s + shown + u"name/prog holds a control character"_s);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"autostart"_s)));
}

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
