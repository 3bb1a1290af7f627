// What the application keeps on disk is the user's alone: the built application, started with the umask most
// users have (022), in folders of its own making and in folders an earlier version left open.
#include "support/EventLoop.h"
#include "support/FakeWebService.h"
#include "support/FileModes.h"
#include "support/Xclip.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");
const QString kBundle = u"app.tovanelle.Tovanelle"_s;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The application with its data, settings and runtime folders under one root, none of which needs to exist.
class App {
public:
    App(const QString& root, const FakeWebService& service) : m_root(root)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, dataHome());
        env.insert(u"XDG_CONFIG_HOME"_s, configHome());
        env.insert(u"XDG_RUNTIME_DIR"_s, root + u"/runtime"_s);
        env.insert(u"TOVANELLE_SERVICE_ORIGIN"_s, service.origin());
        m_process.setProcessEnvironment(env);
        m_process.start(kBinary, {});
    }
    ~App() { stop(); }
    QString dataHome() const { return m_root + u"/share"_s; }
    QString configHome() const { return m_root + u"/config"_s; }
    QString bundleFolder() const { return dataHome() + u'/' + kBundle; }
    QProcess& process() { return m_process; }
    bool waitUntilReady()
    {
        const QString socket = m_root + u"/runtime/"_s + kBundle + u"/instance.sock"_s;
        return m_process.waitForStarted(10000) && EventLoop::waitUntil([&] { return QFile::exists(socket); }, 10000) &&
               m_process.state() == QProcess::Running;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!EventLoop::waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QStringList historyTexts() const
    {
        QStringList out;
        for (const QJsonValue& v : QJsonDocument::fromJson(readAll(dataHome() + u"/Tovanelle/history.json"_s)).array())
            out.append(v.toObject().value(u"text"_s).toString());
        return out;
    }

private:
    QString m_root;
    QProcess m_process;
};

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

bool copyAndWait(App& app, const QString& target, const QByteArray& bytes, qsizetype entries)
{
    Xclip owner(target, bytes);
    return owner.started() && EventLoop::waitUntil([&] { return app.historyTexts().size() == entries; }, 20000);
}

bool setDefault(const QString& file, const QString& key, const QJsonValue& value)
{
    QJsonObject values = QJsonDocument::fromJson(readAll(file)).object();
    values.insert(key, value);
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(QJsonDocument(values).toJson(QJsonDocument::Compact)) > 0;
}
} // namespace

TEST(PrivateFiles, EveryFolderAndFileOfAFreshStartIsTheUsersAlone)
{
    const FileModes::Umask umask(022);
    QTemporaryDir home;
    // Odd characters in the path, as a user's folder names may hold them.
    const QString root = home.filePath(u"fresh dir 100% \u00e9"_s);
    FakeWebService service;
    {
        App app(root, service);
        ASSERT_TRUE(app.waitUntilReady());
        // The launch records "app.env" once monitoring runs: a copy made before would count as made before the
        // launch.
        ASSERT_TRUE(EventLoop::waitUntil(
            [&] { return readAll(app.bundleFolder() + u"/improve-queue.jsonl"_s).contains("\"app.env\""); }, 20000));
        // An entry of each kind of file: a text kept inline, a text in its own file, an image with its thumbnail.
        ASSERT_TRUE(copyAndWait(app, u"UTF8_STRING"_s, "short text", 1));
        ASSERT_TRUE(copyAndWait(app, u"UTF8_STRING"_s, QByteArray(20000, 'x'), 2));
        ASSERT_TRUE(copyAndWait(app, u"image/png"_s, png(40, 20), 3));
        EXPECT_EQ(FileModes::notPrivate(root), "");
        // Quitting sends the queued statistics and saves the history once more.
        app.stop();
        EXPECT_TRUE(QFile::exists(app.configHome() + u"/autostart/app.tovanelle.Tovanelle.desktop"_s));
        EXPECT_EQ(QDir(app.dataHome() + u"/Tovanelle/thumbs"_s).entryList(QDir::Files).size(), 1);
        EXPECT_EQ(FileModes::notPrivate(root), "");
    }

    // The next run with tester mode on writes the debug log, and a crash its record.
    ASSERT_TRUE(setDefault(root + u"/config/"_s + kBundle + u"/defaults.json"_s, u"testerModeEnabled"_s, true));
    App app(root, service);
    ASSERT_TRUE(app.waitUntilReady());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return readAll(app.bundleFolder() + u"/tester.log"_s).contains("tester:"); },
                                     20000));
    ::kill(pid_t(app.process().processId()), SIGSEGV);
    ASSERT_TRUE(EventLoop::waitUntil([&] { return app.process().state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(QDir(app.bundleFolder() + u"/crashes"_s).entryList({u"*.crash"_s}, QDir::Files).size(), 1);
    EXPECT_EQ(FileModes::notPrivate(root), "");
}

TEST(PrivateFiles, FoldersAnEarlierVersionLeftOpenAreClosedAtStart)
{
    const FileModes::Umask umask(022);
    QTemporaryDir home;
    const QString share = home.filePath(u"share"_s);
    const QString config = home.filePath(u"config"_s);
    const QString bundle = share + u'/' + kBundle;
    // The layout an earlier version made: every folder and file open to others' reading.
    for (const QString& folder : {share + u"/Tovanelle/blobs"_s, share + u"/Tovanelle/thumbs"_s, bundle + u"/crashes"_s,
                                  config + u'/' + kBundle})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(FileModes::writeWithUmask(config + u'/' + kBundle + u"/defaults.json"_s,
                                          R"({"onboardingCompleted":true,"testerModeEnabled":true})"));
    ASSERT_TRUE(FileModes::writeWithUmask(bundle + u"/tester.log"_s, QByteArray(600 * 1024, 'a') + '\n'));
    ASSERT_TRUE(FileModes::writeWithUmask(bundle + u"/improve-queue.jsonl"_s, "{\"t\":1,\"n\":\"old\",\"p\":{}}\n"));
    ASSERT_EQ(FileModes::of(bundle), 0755);

    FakeWebService service;
    App app(home.path(), service);
    ASSERT_TRUE(app.waitUntilReady());
    // The start line went into a new log once the old one became the previous generation.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return readAll(bundle + u"/tester.log"_s).contains("tester:"); }, 20000));
    ASSERT_TRUE(EventLoop::waitUntil(
        [&] { return readAll(bundle + u"/improve-queue.jsonl"_s).contains("\"app.env\""); }, 20000));
    EXPECT_EQ(FileModes::of(bundle + u"/improve-queue.jsonl"_s), 0600);
    app.stop();

    for (const QString& folder :
         {share + u"/Tovanelle"_s, share + u"/Tovanelle/blobs"_s, share + u"/Tovanelle/thumbs"_s, bundle,
          bundle + u"/crashes"_s, config + u'/' + kBundle}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(FileModes::of(folder), 0700);
    }
    for (const QString& file : {bundle + u"/tester.log"_s, bundle + u"/tester.log.1"_s}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(FileModes::of(file), 0600);
    }
    // Folders of others are left as they were.
    EXPECT_EQ(FileModes::of(share), 0755);
    EXPECT_EQ(FileModes::of(config), 0755);
}
