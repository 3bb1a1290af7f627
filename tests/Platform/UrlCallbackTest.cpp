/*
 * Plays the first and second instance of the program, which meet at a socket in a private folder.
 * The first one listens and emits the URLs it receives; a later one finds the socket taken and
 * forwards its URL. The remaining tests cover a leftover socket, no listener at all, and folders
 * or listeners that do not belong to this user. Helper processes act as the other side where a
 * blocking call would stall the event loop or another user is needed.
 */
#include "Platform/Qt/UrlCallback.h"
#include "Platform/Scheduler.h"

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The rt folder is not made here: listen() makes it when it is missing, and some tests plant
// something else in its place first.
QString socketIn(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("rt/instance.sock"));
}
} // namespace

TEST(UrlCallback, SecondInstanceHandsItsUrlToTheFirst)
{
    QTemporaryDir dir;
    UrlCallback first(Scheduler::main(), socketIn(dir));
    ASSERT_EQ(first.listen(), UrlCallback::Listen::listening);
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("rt"))) & QFileDevice::ReadOther, 0);

    QSignalSpy received(&first, &UrlCallback::urlReceived);
    UrlCallback second(Scheduler::main(), socketIn(dir));
    // The first instance still listens, so the second must leave its socket alone and say so.
    EXPECT_EQ(second.listen(), UrlCallback::Listen::anotherInstance);

    // The second instance blocks in forward(), so its answer comes from a process of its own here.
    QProcess client;
    // The client sends one line, ended by a newline, and prints the answer it gets on the same
    // connection.
    client.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.connect(sys.argv[1])\n"
                                 "s.sendall(b'tovanelle://auth?code=abc&state=xyz\\n')\nprint(s.recv(10).decode())"),
                  socketIn(dir)});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(received.first().first().toString(), QStringLiteral("tovanelle://auth?code=abc&state=xyz"));
    // The answer is written by the event loop, which waitForFinished() would stop.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return client.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(client.readAllStandardOutput().trimmed(), QByteArray("ok"));
}

TEST(UrlCallback, AStaleSocketFromACrashedInstanceIsTakenOver)
{
    QTemporaryDir dir;
    // bind() does not make missing folders, so the script needs this one to exist.
    QDir().mkpath(dir.filePath(QStringLiteral("rt")));
    // A socket file that nobody listens on any more.
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.bind(sys.argv[1])"),
                           socketIn(dir)}),
        0);
    ASSERT_TRUE(QFile::exists(socketIn(dir)));
    // The file is there but its owner has exited, so a connection to it is refused. listen() must
    // take that for a leftover and not for another instance.
    UrlCallback instance(Scheduler::main(), socketIn(dir));
    EXPECT_EQ(instance.listen(), UrlCallback::Listen::listening);
}

TEST(UrlCallback, ForwardWithoutARunningInstanceFails)
{
    QTemporaryDir dir;
    UrlCallback lone(Scheduler::main(), socketIn(dir));
    EXPECT_FALSE(lone.forward(QStringLiteral("tovanelle://auth"), 300));
}

namespace {
struct FolderCase {
    const char* name;
    // Puts something other than our own private folder at `folder`; false when this user cannot.
    std::function<bool(const QString& folder, const QString& elsewhere)> plant;
};
// GoogleTest finds this by argument lookup and prints the name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}
class UrlCallbackFolder : public ::testing::TestWithParam<FolderCase> {};
} // namespace

// Another local user may make the socket's folder first: it is used only when it is a real folder of this
// user that no one else may enter; nothing is made or changed through it otherwise.
TEST_P(UrlCallbackFolder, AFolderThatIsNotPrivatelyOursIsRefused)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("rt"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    // The link's target is itself a private folder of this user, so in that case the link alone
    // can be the reason for the refusal.
    ASSERT_EQ(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
    // A case that cannot be set up is skipped, not counted as passed.
    if (!GetParam().plant(folder, elsewhere))
        GTEST_SKIP() << "needs root to give a folder to another user";

    UrlCallback instance(Scheduler::main(), socketIn(dir));
    EXPECT_EQ(instance.listen(), UrlCallback::Listen::refused);
    // The refusal starts with the folder's path, so the user can tell which one to look at.
    EXPECT_TRUE(instance.refusal().startsWith(folder)) << instance.refusal().toStdString();
    EXPECT_FALSE(QFileInfo::exists(socketIn(dir)));
    // Nothing may be made through the link either, so its target is still empty.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Plants, UrlCallbackFolder,
    ::testing::Values(FolderCase{"SymbolicLinkToOurFolder",
                                 [](const QString& folder, const QString& elsewhere) {
                                     return QFile::link(elsewhere, folder);
                                 }},
                      FolderCase{"OwnedByAnotherUser",
                                 [](const QString& folder, const QString&) {
                                     // Changing the owner takes root, so for other users this
                                     // returns false before anything is made.
                                     return getuid() == 0 &&
                                            ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 &&
                                            ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
                                 }},
                      FolderCase{"WritableByOthers",
                                 [](const QString& folder, const QString&) {
                                     // The umask can take bits away from mkdir()'s mode, so the
                                     // open permissions are set by chmod().
                                     return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 &&
                                            ::chmod(QFile::encodeName(folder).constData(), 0777) == 0;
                                 }},
                      FolderCase{"AFile",
                                 [](const QString& folder, const QString&) {
                                     QFile f(folder);
                                     // Opening creates the file, and the end of f closes it, which
                                     // leaves an empty file where the folder should be.
                                     return f.open(QIODevice::WriteOnly);
                                 }}),
    [](const auto& p) { return std::string(p.param.name); });

// A listener of another user gets no URL (a sign-in callback carries a code): root listens as nobody here.
TEST(UrlCallback, NoUrlGoesToAListenerOfAnotherUser)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("rt"));
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
    // QTemporaryDir makes its folder for its owner alone; the other user must be able to pass
    // through it to reach rt.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    QProcess listener;
    // Errors of the listener go to the test's own output, and the lines read below stay limited to
    // what it prints.
    listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listener.start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                    QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                    QStringLiteral("import socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.bind(sys.argv[1])\n"
                                   "s.listen()\nprint('ready',flush=True)\nc,_=s.accept()\nc.settimeout(3)\n"
                                   "print(repr(c.recv(100)),flush=True)\n"),
                    socketIn(dir)});
    // The listener prints "ready" after listen(), so forward() cannot come too early and fail just
    // for want of a listener.
    ASSERT_TRUE(listener.waitForReadyRead(5000));
    ASSERT_EQ(listener.readLine().trimmed(), QByteArray("ready"));

    UrlCallback second(Scheduler::main(), socketIn(dir));
    EXPECT_FALSE(second.forward(QStringLiteral("tovanelle://auth?code=secret"), 1000));
    ASSERT_TRUE(listener.waitForFinished(5000));
    // An empty read is the end of the connection: it was opened and closed without a byte sent.
    // Had it stayed open and silent, recv() would have timed out and printed no such line.
    EXPECT_EQ(listener.readAll().trimmed(), QByteArray("b''"));
}
