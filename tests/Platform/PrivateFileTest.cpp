#include "Platform/PrivateFile.h"
#include "Platform/AtomicFile.h"

#include "support/FileModes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
bool append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return PrivateFile::openForAppend(file) && file.write(bytes) == bytes.size();
}
bool replace(const QString& path, const QByteArray& bytes)
{
    return AtomicFile::write(path, bytes);
}

// Whether the file is new or an earlier version left it readable to others, whether it is replaced whole or
// appended to: afterwards only the user may read it, and what it holds is as written.
TEST(PrivateFile, FilesWrittenAreTheUsersAloneWhateverTheUmask)
{
    const FileModes::Umask umask(022);
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool (*write)(const QString&, const QByteArray&);
        std::optional<QByteArray> before;
        QByteArray written, after;
    };
    const QList<Case> cases = {
        {"new, replaced whole", replace, std::nullopt, "whole", "whole"},
        {"old, replaced whole", replace, "old", "whole", "whole"},
        {"new, appended to", append, std::nullopt, "line\n", "line\n"},
        {"old, appended to", append, "old\n", "line\n", "old\nline\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.before) {
            ASSERT_TRUE(FileModes::writeWithUmask(path, *c.before));
            ASSERT_EQ(FileModes::of(path), 0644);
        }
        ASSERT_TRUE(c.write(path, c.written));
        EXPECT_EQ(FileModes::of(path), 0600);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.after);
    }
}
} // namespace
