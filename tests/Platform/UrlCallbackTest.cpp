#include "Platform/Qt/UrlCallback.h"
#include "Platform/Qt/InstanceServer.h"
#include "Platform/Scheduler.h"

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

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

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");

// The application started as the browser starts it for a callback, in a home of its own whose runtime folder
// is `runtime`; it hands over to whatever listens there.
struct SecondInstance {
    int exitCode = -1;
    QByteArray errors;
    bool ended = false;
};
SecondInstance runSecondInstance(const QTemporaryDir& home, const QString& runtime, const QString& url)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(kBinary, {url});
    SecondInstance run;
    // The instance under test answers from this thread's event loop, which waitForFinished() would stop.
    run.ended = p.waitForStarted() && EventLoop::waitUntil([&] { return p.state() == QProcess::NotRunning; }, 20000);
    if (!run.ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.exitCode = p.exitCode();
    run.errors = p.readAllStandardError();
    return run;
}

// The running instance, in a home of its own with a private runtime folder, and the URLs handed to it.
struct RunningInstance {
    RunningInstance()
        : runtime(home.filePath(QStringLiteral("runtime"))),
          instance(Scheduler::main(), runtime + QStringLiteral("/app.tovanelle.Tovanelle/instance.sock")),
          received(&instance, &UrlCallback::urlReceived)
    {
    }
    // Makes the runtime folder as the session has it (mode 0700) and listens in it.
    bool listen()
    {
        return QDir().mkpath(runtime) &&
               QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
               instance.listen() == UrlCallback::Listen::listening;
    }
    // The application started for a callback in the same home.
    SecondInstance handOver(const QString& url) const { return runSecondInstance(home, runtime, url); }

    QTemporaryDir home;
    QString runtime;
    UrlCallback instance;
    QSignalSpy received;
};
} // namespace

// Every connection the running instance takes is held by idle clients: the second instance does not give up
// and lose the callback, it tries again until the instance's time-out frees a connection.
TEST(UrlCallback, ASecondInstanceWaitsForAFreeConnectionAndHandsItsUrlOver)
{
    RunningInstance first;
    ASSERT_TRUE(first.listen());

    // Idle connections, one more than the instance takes: it closes the one over its limit at once.
    QList<std::shared_ptr<QLocalSocket>> idle;
    for (int i = 0; i <= InstanceServer::kMaxConnections; ++i) {
        auto socket = std::make_shared<QLocalSocket>();
        socket->connectToServer(first.instance.socketPath());
        ASSERT_TRUE(socket->waitForConnected(2000));
        idle.append(socket);
    }
    ASSERT_TRUE(EventLoop::waitUntil([&] {
        return std::count_if(idle.begin(), idle.end(),
                             [](const auto& s) { return s->state() == QLocalSocket::UnconnectedState; }) == 1;
    }));

    const QString url = QStringLiteral("tovanelle://auth?code=held&state=busy");
    const SecondInstance second = first.handOver(url);
    ASSERT_TRUE(second.ended);
    EXPECT_EQ(second.exitCode, 0) << second.errors.constData();
    ASSERT_EQ(first.received.count(), 1);
    EXPECT_EQ(first.received.first().first().toString(), url);
}

// The instance takes lines of at most InstanceServer::kMaxLine bytes. A longer URL is refused before anything
// is sent, with a message that says why; one at the limit goes over whole.
TEST(UrlCallback, AUrlLongerThanTheInstanceTakesIsRefusedBeforeItIsSent)
{
    RunningInstance first;
    ASSERT_TRUE(first.listen());

    const QString head = QStringLiteral("tovanelle://auth?code=");
    const struct {
        qsizetype bytes;
        bool handedOver;
    } cases[] = {{InstanceServer::kMaxLine, true}, {InstanceServer::kMaxLine + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        first.received.clear();
        const QString url = head + QString(c.bytes - head.size(), QLatin1Char('c'));
        const SecondInstance second = first.handOver(url);
        ASSERT_TRUE(second.ended);
        EventLoop::spin(200);
        if (c.handedOver) {
            EXPECT_EQ(second.exitCode, 0) << second.errors.constData();
            ASSERT_EQ(first.received.count(), 1);
            EXPECT_EQ(first.received.first().first().toString(), url);
        } else {
            EXPECT_EQ(second.exitCode, 1);
            EXPECT_TRUE(second.errors.contains("at most " + QByteArray::number(InstanceServer::kMaxLine)))
                << second.errors.constData();
            EXPECT_TRUE(second.errors.contains("Nothing was handed over")) << second.errors.constData();
            EXPECT_EQ(first.received.count(), 0);
        }
    }

    // The running instance itself drops a longer line that comes in one piece with its line feed.
    QLocalSocket raw;
    raw.connectToServer(first.instance.socketPath());
    ASSERT_TRUE(raw.waitForConnected(2000));
    raw.write(QByteArray(InstanceServer::kMaxLine + 1, 'x') + '\n');
    ASSERT_TRUE(EventLoop::waitUntil([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(first.received.count(), 0);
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
    EXPECT_EQ(lone.forward(QStringLiteral("tovanelle://auth"), 300), UrlCallback::HandOver::noAnswer);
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
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    QProcess listener;
    listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    listener.start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                    QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                    QStringLiteral("import socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.bind(sys.argv[1])\n"
                                   "s.listen()\nprint('ready',flush=True)\nc,_=s.accept()\nc.settimeout(3)\n"
                                   "print(repr(c.recv(100)),flush=True)\n"),
                    socketIn(dir)});
    ASSERT_TRUE(listener.waitForReadyRead(5000));
    ASSERT_EQ(listener.readLine().trimmed(), QByteArray("ready"));

    UrlCallback second(Scheduler::main(), socketIn(dir));
    EXPECT_EQ(second.forward(QStringLiteral("tovanelle://auth?code=secret"), 1000), UrlCallback::HandOver::noAnswer);
    ASSERT_TRUE(listener.waitForFinished(5000));
    EXPECT_EQ(listener.readAll().trimmed(), QByteArray("b''"));
}
