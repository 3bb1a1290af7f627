/*
 * Exercises the debug log through its public calls and judges it by the files it leaves on disk.
 * The fixture supplies a temporary home and derives the paths of the current and previous
 * generation from the log's own directory. Most tests plant files of a known size or content, call
 * log() or tail(), and then compare bytes, file modes or the returned text.
 */
#include "Core/Online/DebugLog.h"

#include "support/FileModes.h"
#include "support/TempHome.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A failed assertion here returns from this helper only; the calling test is marked as failed but
// carries on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class DebugLogTest : public ::testing::Test {
protected:
    TempHome home;
    QString current() const { return DebugLog::directory() + u"/tester.log"_s; }
    QString previous() const { return DebugLog::directory() + u"/tester.log.1"_s; }
};

TEST_F(DebugLogTest, LinesAreUtcTimeBlankMessage)
{
    DebugLog::log(u"tester: mode ON"_s);
    DebugLog::log(u"two\nlines stay as they are"_s);
    const QString text = QString::fromUtf8(readBytes(current()));
    // Anchored at both ends, so a third line or stray text fails. The line break inside the second
    // message is written raw and its continuation gets no time of its own.
    static const QRegularExpression line(
        uR"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ tester: mode ON\n\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ two\nlines stay as they are\n$)"_s);
    EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
}

TEST_F(DebugLogTest, RotatesOnlyAboveTheLimit)
{
    // The limit is inclusive: a file of exactly rotationBytes is still appended to, and one byte
    // more moves it aside before the new line is written.
    const struct {
        qint64 size;
        bool rotates;
    } cases[] = {{DebugLog::rotationBytes, false}, {DebugLog::rotationBytes + 1, true}};
    for (const auto& c : cases) {
        const QByteArray old(c.size, 'a');
        writeBytes(current(), old);
        writeBytes(previous(), "older generation\n");
        DebugLog::log(u"next"_s);
        const QByteArray now = readBytes(current());
        if (c.rotates) {
            EXPECT_EQ(readBytes(previous()), old) << c.size;
            EXPECT_TRUE(now.endsWith(" next\n") && !now.startsWith('a')) << c.size;
        } else {
            EXPECT_EQ(readBytes(previous()), "older generation\n") << c.size;
            EXPECT_TRUE(now.startsWith(old) && now.endsWith(" next\n")) << c.size;
        }
    }
}

TEST_F(DebugLogTest, TheLogAndItsFolderAreTheUsersAloneWhateverTheUmask)
{
    // With this umask a plainly created file would get 0644, so the 0600 below has to come from
    // the log itself.
    const FileModes::Umask umask(022);
    const QString folder = home.dataHome() + u"/app.tovanelle.Tovanelle"_s;
    DebugLog::log(u"first"_s);
    EXPECT_EQ(FileModes::notPrivate(folder), "");
    EXPECT_EQ(FileModes::of(current()), 0600);

    // What an earlier version left readable to others is closed by the next line, and rotation keeps it so.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    // Opening an existing file keeps its mode, so the 0600 file has to go before one with the
    // umask's mode can take its place.
    ASSERT_TRUE(QFile::remove(current()));
    ASSERT_TRUE(FileModes::writeWithUmask(current(), QByteArray(DebugLog::rotationBytes + 1, 'a')));
    ASSERT_TRUE(FileModes::writeWithUmask(previous(), "older generation\n"));
    DebugLog::log(u"rotates"_s);
    DebugLog::log(u"appended"_s);
    // The size shows that the first line rotated the planted file and that the second did not
    // rotate again.
    EXPECT_EQ(readBytes(previous()).size(), DebugLog::rotationBytes + 1);
    EXPECT_EQ(FileModes::notPrivate(folder), "");
}

TEST_F(DebugLogTest, TailJoinsBothGenerationsAndKeepsTheLastCharacters)
{
    EXPECT_EQ(DebugLog::tail(), QString());

    writeBytes(current(), QByteArray(300000, 'x') + "end");
    const QString onlyCurrent = DebugLog::tail();
    EXPECT_EQ(onlyCurrent.size(), DebugLog::tailCharacters);
    EXPECT_TRUE(onlyCurrent.endsWith(u"xend"_s));

    writeBytes(previous(), "older\n");
    writeBytes(current(), "newer\n");
    EXPECT_EQ(DebugLog::tail(), u"older\nnewer\n"_s);

    // A generation that is not UTF-8 adds nothing.
    writeBytes(previous(), "bad \xff\xfe bytes\n");
    // The damaged generation is dropped whole, its readable words included.
    EXPECT_EQ(DebugLog::tail(), u"newer\n"_s);
}

TEST_F(DebugLogTest, TailNeverStartsInsideAPair)
{
    // "😀" is two UTF-16 units; an odd cut would start on its second half.
    QString text = QString(1, u'x');
    // This gives at least 20 units more than the limit, so tail() has to cut.
    for (int i = 0; i < DebugLog::tailCharacters / 2 + 10; ++i)
        text += QString::fromUtf8("😀");
    writeBytes(current(), text.toUtf8());
    const QString tail = DebugLog::tail();
    ASSERT_FALSE(tail.isEmpty());
    EXPECT_FALSE(tail.front().isLowSurrogate());
    // Compared as a suffix because the tail may be shorter than the limit when half a pair is
    // dropped.
    EXPECT_TRUE(text.endsWith(tail));
}

TEST_F(DebugLogTest, LinesFromManyThreadsStayWhole)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 300; ++i)
                DebugLog::log(QStringLiteral("thread %1 line %2 %3").arg(t).arg(i).arg(QString(200, u'z')));
        });
    for (auto& t : threads)
        t.join();
    const QList<QByteArray> lines = readBytes(current()).split('\n');
    // 1200 lines that each end in a newline split into 1201 pieces, the last one empty; a lost or
    // torn line changes the count.
    ASSERT_EQ(lines.size(), 4 * 300 + 1);
    static const QRegularExpression whole(uR"(^\S+Z thread \d line \d+ z{200}$)"_s);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        ASSERT_TRUE(whole.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].toStdString();
}
} // namespace
