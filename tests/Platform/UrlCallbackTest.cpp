#include "Platform/Qt/UrlCallback.h"

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString socketIn(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("rt/instance.sock")); }
} // namespace

TEST(UrlCallback, SecondInstanceHandsItsUrlToTheFirst)
{
    QTemporaryDir dir;
    UrlCallback first(socketIn(dir));
    ASSERT_TRUE(first.listen());
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("rt"))) & QFileDevice::ReadOther, 0);

    QSignalSpy received(&first, &UrlCallback::urlReceived);
    UrlCallback second(socketIn(dir));
    EXPECT_FALSE(second.listen());

    // The second instance blocks in forward(), so its answer comes from a process of its own here.
    QProcess client;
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
    QDir().mkpath(dir.filePath(QStringLiteral("rt")));
    // A socket file that nobody listens on any more.
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.bind(sys.argv[1])"),
                                 socketIn(dir)}),
              0);
    ASSERT_TRUE(QFile::exists(socketIn(dir)));
    UrlCallback instance(socketIn(dir));
    EXPECT_TRUE(instance.listen());
}

TEST(UrlCallback, ForwardWithoutARunningInstanceFails)
{
    QTemporaryDir dir;
    UrlCallback lone(socketIn(dir));
    EXPECT_FALSE(lone.forward(QStringLiteral("tovanelle://auth"), 300));
}
