#include "Platform/Qt/InstanceServer.h"

#include "support/EventLoop.h"
#include "support/ManualScheduler.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A client of its own process that opens `count` connections and sends nothing on them. Once the server
// has closed the ones over `cap` it says "held" and waits for a line on its input; then it reports how many
// the server has closed (end of file) by then, lets them all go, says "let go", and at the next line sends
// one line on a fresh connection and prints the answer.
const QString kFlood = QStringLiteral(R"(
import socket, sys, time
path, count, cap = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
held = []
for _ in range(count):
    s = socket.socket(socket.AF_UNIX)
    s.connect(path)
    s.setblocking(False)
    held.append(s)
def closed():
    n = 0
    for s in held:
        try:
            if s.recv(1) == b'':
                n += 1
        except BlockingIOError:
            pass
    return n
give_up = time.time() + 10
while closed() < count - cap and time.time() < give_up:
    time.sleep(0.01)
print('held', flush=True)
sys.stdin.readline()
print(closed(), flush=True)
for s in held:
    s.close()
print('let go', flush=True)
sys.stdin.readline()
s = socket.socket(socket.AF_UNIX)
s.settimeout(5)
s.connect(path)
s.sendall(b'after the flood\n')
print(s.recv(10).decode().strip(), flush=True)
)");

bool waitForLine(QProcess& process, QByteArray& line)
{
    if (!EventLoop::waitUntil([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; },
                              15000) ||
        !process.canReadLine())
        return false;
    line = process.readLine().trimmed();
    return true;
}
} // namespace

// Idle connections cannot pile up: the ones over the cap are closed as they come and the others when
// their time is up, and the next client is answered.
TEST(InstanceServer, IdleConnectionsAreCappedAndTimedOutAndTheNextClientIsAnswered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.sock"));
    ManualScheduler scheduler;
    InstanceServer server(scheduler);
    QString reason;
    ASSERT_TRUE(server.listen(path, &reason)) << reason.toStdString();
    QSignalSpy received(&server, &InstanceServer::lineReceived);

    constexpr int kConnections = 40;
    const struct {
        double heldSeconds;
        int closed;
    } rounds[] = {{(InstanceServer::kDeadlineMs - 1) / 1000.0, kConnections - InstanceServer::kMaxConnections},
                  {InstanceServer::kDeadlineMs / 1000.0, kConnections}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.heldSeconds);
        QProcess client;
        client.start(QStringLiteral("python3"), {QStringLiteral("-c"), kFlood, path, QString::number(kConnections),
                                                 QString::number(InstanceServer::kMaxConnections)});
        ASSERT_TRUE(client.waitForStarted());
        QByteArray line;
        ASSERT_TRUE(waitForLine(client, line)) << client.readAllStandardError().toStdString();
        ASSERT_EQ(line, "held");
        EXPECT_EQ(server.connectionCount(), InstanceServer::kMaxConnections);
        scheduler.advance(round.heldSeconds);
        client.write("\n");
        ASSERT_TRUE(waitForLine(client, line));
        EXPECT_EQ(line.toInt(), round.closed);
        ASSERT_TRUE(waitForLine(client, line));
        ASSERT_EQ(line, "let go");
        // Every connection let go is closed on this side too.
        ASSERT_TRUE(EventLoop::waitUntil([&] { return server.connectionCount() == 0; }));
        client.write("\n");
        ASSERT_TRUE(waitForLine(client, line));
        EXPECT_EQ(line, "ok");
        ASSERT_TRUE(EventLoop::waitUntil([&] { return client.state() == QProcess::NotRunning; }));
    }
    EXPECT_EQ(received.count(), 2);
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(scheduler.pending(), 0);
}
