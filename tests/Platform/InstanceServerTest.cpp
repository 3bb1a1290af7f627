#include "Platform/Qt/InstanceServer.h"

#include "support/EventLoop.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A client of its own process that opens `count` connections, sends nothing on them and reports how many
// the server has closed (end of file) once it has waited `seconds`; then it lets them go, sends one line on
// a fresh connection and prints the answer.
const QString kFlood = QStringLiteral(R"(
import socket, sys, time
path, count, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
held = []
for _ in range(count):
    s = socket.socket(socket.AF_UNIX)
    s.connect(path)
    held.append(s)
time.sleep(seconds)
closed = 0
for s in held:
    s.setblocking(False)
    try:
        if s.recv(1) == b'':
            closed += 1
    except BlockingIOError:
        pass
print(closed, flush=True)
for s in held:
    s.close()
time.sleep(0.2)
s = socket.socket(socket.AF_UNIX)
s.settimeout(5)
s.connect(path)
s.sendall(b'after the flood\n')
print(s.recv(10).decode().strip(), flush=True)
)");
} // namespace

// Idle connections cannot pile up: the ones over the cap are closed as they come and the others when
// their time is up, and the next client is answered.
TEST(InstanceServer, IdleConnectionsAreCappedAndTimedOutAndTheNextClientIsAnswered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.sock"));
    InstanceServer server;
    QString reason;
    ASSERT_TRUE(server.listen(path, &reason)) << reason.toStdString();
    QSignalSpy received(&server, &InstanceServer::lineReceived);

    struct Round {
        int connections;
        double waitSeconds;
        int closedAtLeast;
    };
    // Within their time only the ones over the cap are closed; after it, all of them.
    for (const Round round : {Round{40, 0.3, 40 - InstanceServer::kMaxConnections}, Round{40, 2.5, 40}}) {
        QProcess client;
        client.start(QStringLiteral("python3"), {QStringLiteral("-c"), kFlood, path, QString::number(round.connections),
                                                 QString::number(round.waitSeconds)});
        ASSERT_TRUE(client.waitForStarted());
        ASSERT_TRUE(EventLoop::waitUntil([&] { return client.state() == QProcess::NotRunning; }, 15000));
        const QList<QByteArray> lines = client.readAllStandardOutput().split('\n');
        ASSERT_GE(lines.size(), 2) << client.readAllStandardError().toStdString();
        EXPECT_GE(lines[0].toInt(), round.closedAtLeast) << round.waitSeconds;
        if (round.waitSeconds < 1) {
            EXPECT_LT(lines[0].toInt(), round.connections);
        }
        EXPECT_EQ(lines[1], QByteArray("ok"));
        EXPECT_LE(server.connectionCount(), InstanceServer::kMaxConnections);
    }
    EXPECT_EQ(received.count(), 2);
    EventLoop::spin(InstanceServer::kDeadlineMs + 200);
    EXPECT_EQ(server.connectionCount(), 0);
}
