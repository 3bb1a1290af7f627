#include "Platform/Paths.h"

#include "support/FileModes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
class PathsTest : public ::testing::Test {
protected:
    QString at(const QString& relative) const { return m_dir.path() + u'/' + relative; }
    void folder(const QString& relative, mode_t mode) const
    {
        ASSERT_TRUE(QDir().mkpath(at(relative)));
        ASSERT_EQ(::chmod(QFile::encodeName(at(relative)).constData(), mode), 0);
    }

    FileModes::Umask m_umask{022};
    QTemporaryDir m_dir;
};

TEST_F(PathsTest, EveryFolderMadeIsPrivateAndOnlyOursIsClosedWhenItWasOpen)
{
    folder(u"share"_s, 0755); // the user's own, not ours
    folder(u"share/old"_s, 0755);
    folder(u"share/open"_s, 0777);

    struct Case {
        const char* name;
        bool (*make)(const QString&);
        QString target;
        QStringList made;
        int shareAfter, targetAfter;
    };
    const QList<Case> cases = {
        {"ours, with missing folders above it",
         Paths::makePrivateDir,
         u"share/new/a/b"_s,
         {u"share/new"_s, u"share/new/a"_s},
         0755,
         0700},
        {"ours, left open by an earlier version", Paths::makePrivateDir, u"share/old"_s, {}, 0755, 0700},
        {"ours, open to writing by others", Paths::makePrivateDir, u"share/open"_s, {}, 0755, 0700},
        {"a folder others share, made when missing",
         Paths::makeFolders,
         u"share/other/autostart"_s,
         {u"share/other"_s},
         0755,
         0700},
        {"a folder others share, left as it is", Paths::makeFolders, u"share"_s, {}, 0755, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.make(at(c.target)));
        for (const QString& made : c.made)
            EXPECT_EQ(FileModes::of(at(made)), 0700) << made.toStdString();
        EXPECT_EQ(FileModes::of(at(c.target)), c.targetAfter);
        EXPECT_EQ(FileModes::of(at(u"share"_s)), c.shareAfter);
    }
}

TEST_F(PathsTest, AFileInTheWayIsNoFolder)
{
    ASSERT_TRUE(FileModes::writeWithUmask(at(u"file"_s), "x"));
    EXPECT_FALSE(Paths::makePrivateDir(at(u"file"_s)));
    EXPECT_FALSE(Paths::makePrivateDir(at(u"file/below"_s)));
    EXPECT_FALSE(Paths::makeFolders(at(u"file/below"_s)));
    EXPECT_EQ(FileModes::of(at(u"file"_s)), 0644);
}

TEST_F(PathsTest, AnOwnFolderIsARealFolderOfThisUserThatOthersCannotWriteTo)
{
    folder(u"target"_s, 0755);
    ASSERT_EQ(::symlink(QFile::encodeName(at(u"target"_s)).constData(), QFile::encodeName(at(u"link"_s)).constData()),
              0);
    ASSERT_TRUE(FileModes::writeWithUmask(at(u"file"_s), "x"));
    folder(u"shared"_s, 0775);
    folder(u"readable"_s, 0755);

    struct Case {
        QString path;
        bool accepted;
        QString reason;
        int modeAfter;
    };
    const QList<Case> cases = {
        {u"fresh/below"_s, true, {}, 0700},
        {u"readable"_s, true, {}, 0700},
        {u"link"_s, false, u" is a symbolic link"_s, 0777},
        {u"file"_s, false, u" is not a folder"_s, 0644},
        {u"shared"_s, false, u" is writable by other users"_s, 0775},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString reason;
        EXPECT_EQ(Paths::makeOwnPrivateDir(at(c.path), &reason), c.accepted);
        EXPECT_EQ(reason, c.accepted ? QString() : at(c.path) + c.reason);
        EXPECT_EQ(FileModes::of(at(c.path)), c.modeAfter);
    }
    EXPECT_EQ(FileModes::of(at(u"fresh"_s)), 0700);
    // The link's target was neither taken nor closed.
    EXPECT_EQ(FileModes::of(at(u"target"_s)), 0755);
    QString reason;
    EXPECT_FALSE(Paths::isOwnDir(at(u"missing"_s), &reason));
    EXPECT_TRUE(reason.startsWith(at(u"missing"_s) + u": "_s));
}
} // namespace
