// The keychain over the headless desktop's own Secret Service (gnome-keyring, unlocked), and over session
// buses where the Secret Service is missing or never answers, in a process of its own.
#include "Core/Online/Keychain.h"
#include "Platform/Qt/QtKeychainBackend.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The keyring outlives the test process, so a random name for each call keeps items of other tests
// and earlier runs out of the results.
QString uniqueService()
{
    return QStringLiteral("app.tovanelle.Tovanelle.test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// How many items the Secret Service holds for this service and key, asked by another client.
int itemsStored(const QString& service, const QString& key)
{
    // The attributes are passed as one list separated by commas, so neither the key nor the
    // service may contain a comma.
    QProcess p;
    p.start(QStringLiteral("dbus-send"),
            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
             QStringLiteral("--dest=org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
             QStringLiteral("org.freedesktop.Secret.Service.SearchItems"),
             QStringLiteral("dict:string:string:user,%1,server,%2").arg(key, service)});
    // A failed or late call gives -1, which no test can mistake for an empty keyring.
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return -1;
    // The reply lists unlocked and locked items separately. Counting the path prefix in the whole
    // text covers both.
    return int(p.readAllStandardOutput().count("object path \"/org/freedesktop/secrets/collection"));
}

class KeychainTest : public ::testing::Test {
protected:
    ~KeychainTest() override
    {
        // Runs even when an assertion ended the test early. A test that stores another key, or
        // uses another service, has to remove those items itself.
        for (const QString& key : {QStringLiteral("cloudToken"), QStringLiteral("cloudEmail")})
            keychain.remove(key);
    }

    // Generous waits: these cases are about what is stored, not about how long the service takes.
    QtKeychainBackend backend{10000, 10000};
    // Declared after the backend it works through, so it is also destroyed before it.
    Keychain keychain{backend, uniqueService()};
};

TEST_F(KeychainTest, StoresReadsReplacesAndRemovesStrings)
{
    EXPECT_EQ(keychain.get(QStringLiteral("cloudToken")), std::nullopt);

    // The empty string is among the values because it must come back as a stored value and not as
    // "nothing stored". Each round overwrites the one before.
    for (const QString& value : {QStringLiteral("tok-123"), QString(), QStringLiteral("ünï cödé ✓ 雪"),
                                 QStringLiteral("second value replaces the first")}) {
        keychain.set(value, QStringLiteral("cloudToken"));
        EXPECT_EQ(keychain.get(QStringLiteral("cloudToken")), value) << value.toStdString();
    }
    // Four writes to one key leave one item; adding instead of replacing would leave four.
    EXPECT_EQ(itemsStored(keychain.service(), QStringLiteral("cloudToken")), 1);

    // Setting no value deletes the item, as the count of 0 below confirms.
    keychain.set(std::nullopt, QStringLiteral("cloudToken"));
    EXPECT_EQ(keychain.get(QStringLiteral("cloudToken")), std::nullopt);
    EXPECT_EQ(itemsStored(keychain.service(), QStringLiteral("cloudToken")), 0);
    // Removing a key that is already gone, or was never there, must change nothing.
    keychain.remove(QStringLiteral("cloudToken"));
    keychain.remove(QStringLiteral("neverStored"));
    EXPECT_EQ(keychain.get(QStringLiteral("cloudToken")), std::nullopt);
}

TEST_F(KeychainTest, KeysOfAnotherServiceAreNeverSeen)
{
    // Both keychains share one backend, so the service name is all that keeps their items apart.
    Keychain other(backend, uniqueService());
    other.set(QStringLiteral("theirs"), QStringLiteral("cloudToken"));
    keychain.set(QStringLiteral("ours"), QStringLiteral("cloudEmail"));

    EXPECT_EQ(keychain.get(QStringLiteral("cloudToken")), std::nullopt);
    EXPECT_EQ(other.get(QStringLiteral("cloudEmail")), std::nullopt);
    // This service has no such key, so the item of the same name under the other service has to
    // survive.
    keychain.remove(QStringLiteral("cloudToken"));
    EXPECT_EQ(other.get(QStringLiteral("cloudToken")), QStringLiteral("theirs"));
    // The fixture cleans up only its own service.
    other.remove(QStringLiteral("cloudToken"));
}

// Items an earlier build kept under the bare bundle identifier move to the service with its suffix: what the
// new service already holds wins, nothing stays behind under the old name, and keys not asked for are left.
TEST(KeychainMove, ItemsUnderTheEarlierServiceMoveOnceAndWhatIsThereAlreadyWins)
{
    QtKeychainBackend backend{10000, 10000};
    // A random name stands in for the bundle identifier, so the move cannot touch items a real
    // installation has stored.
    const QString bundle = uniqueService();
    EXPECT_EQ(Keychain::serviceFor(bundle), bundle + QStringLiteral(".cloud"));
    Keychain earlier(backend, bundle);
    Keychain current(backend, Keychain::serviceFor(bundle));
    const QString token = QStringLiteral("cloudToken"), email = QStringLiteral("cloudEmail"),
                  tier = QStringLiteral("cloudTier"), device = QStringLiteral("cloudDeviceID"),
                  other = QStringLiteral("notAskedFor");
    // Each key covers one case: the token exists only under the old name, the email is stored but
    // empty, the tier exists under both names, the device under neither, and the last key is not
    // in the list to move.
    earlier.set(QStringLiteral("old-token"), token);
    earlier.set(QString(), email); // an empty value is a value
    earlier.set(QStringLiteral("old-tier"), tier);
    current.set(QStringLiteral("new-tier"), tier);
    earlier.set(QStringLiteral("stays"), other);

    current.moveItems(bundle, {token, email, tier, device});
    EXPECT_EQ(current.get(token), QStringLiteral("old-token"));
    EXPECT_EQ(current.get(email), QString());
    EXPECT_EQ(current.get(tier), QStringLiteral("new-tier"));
    EXPECT_EQ(current.get(device), std::nullopt);
    // The old tier is deleted too, although its value lost to the newer one.
    for (const QString& key : {token, email, tier, device})
        EXPECT_EQ(earlier.get(key), std::nullopt) << key.toStdString();
    EXPECT_EQ(itemsStored(current.service(), token), 1);
    EXPECT_EQ(earlier.get(other), QStringLiteral("stays"));

    // Again, as every launch does: nothing is left to move and nothing changes.
    current.set(QStringLiteral("newer-token"), token);
    // The old service no longer holds the token, so the newer value set just before must not be
    // overwritten.
    current.moveItems(bundle, {token, email, tier, device});
    EXPECT_EQ(current.get(token), QStringLiteral("newer-token"));
    EXPECT_EQ(itemsStored(current.service(), token), 1);

    // There is no fixture here to clean up. The checks above are all EXPECT, so a failed one still
    // lets the test get this far.
    for (const QString& key : {token, email, tier, device, other}) {
        current.remove(key);
        earlier.remove(key);
    }
}

// Runs the keychain tool with the given session bus and a home of its own; its output lines.
struct ToolRun {
    QStringList lines;
    qint64 elapsedMs = 0;
    // True only if the tool ended by itself, without a crash, within the time limit and with exit
    // code 0.
    bool finished = false;
};

ToolRun runTool(const QString& busAddress, const QString& home, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("HOME"), home);
    // With these folders under the given home, a file the tool writes to its usual places ends up
    // where anyFileHolds() searches.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    // The variable points to the control socket of the desktop's running keyring, which would be a
    // way around the bus given here.
    env.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
    p.setProcessEnvironment(env);
    // Errors go to the test's own output, so standard output holds nothing but result lines.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral(TOVANELLE_TEST_KEYCHAIN_TOOL), args);
    ToolRun run;
    run.finished = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Taken before the cleanup below, so the wait after a kill does not count.
    run.elapsedMs = timer.elapsed();
    // A QProcess should not be destroyed while its program runs, so a tool that hangs is killed
    // and waited for. After a plain nonzero exit this does nothing.
    if (!run.finished)
        p.kill(), p.waitForFinished(5000);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            run.lines.append(QString::fromUtf8(line));
    return run;
}

// Hidden entries are included because programs often keep their data in dot folders. A file that
// cannot be opened counts as not holding the text.
bool anyFileHolds(const QString& folder, const QByteArray& text)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}

// Cuts the last word off each line, so "get (none) 12" becomes "get (none)" and can be compared
// with a fixed text.
QStringList results(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines)
        out.append(line.section(QLatin1Char(' '), 0, -2));
    return out;
}

// Four operations for a single run of the tool: get, set, get, remove. The second get shows
// whether a write that could not be stored is still answered from memory.
const QStringList kOps = {QStringLiteral("get"),
                          QStringLiteral("cloudToken"),
                          QStringLiteral("set"),
                          QStringLiteral("cloudToken"),
                          QStringLiteral("secret-token-value"),
                          QStringLiteral("get"),
                          QStringLiteral("cloudToken"),
                          QStringLiteral("remove"),
                          QStringLiteral("cloudToken")};

TEST(KeychainWithoutSecretService, GivesNoneDropsWritesAndWritesNoFile)
{
    QTemporaryDir home;
    // No socket exists at this path, so connecting to the bus fails right away.
    const ToolRun run = runTool(QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus-here")),
                                home.path(), QStringList{uniqueService()} + kOps);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(results(run.lines), (QStringList{QStringLiteral("get (none)"), QStringLiteral("set"),
                                               QStringLiteral("get (none)"), QStringLiteral("remove")}));
    // The value must not end up in a file as a substitute for the keyring.
    EXPECT_FALSE(anyFileHolds(home.path(), "secret-token-value"));
}

// A session bus on which the Secret Service can be started but never comes up: a call to it gets no
// answer for many seconds.
class HangingSecretService {
public:
    // The service file and the configuration have to be on disk before the daemon starts, since
    // the daemon reads them.
    HangingSecretService()
    {
        QDir(dir.path()).mkdir(QStringLiteral("services"));
        // The bus starts this program when the name is first called. It sleeps and never claims
        // the name, so the caller is left waiting for up to 8 seconds; the start timeout of 20
        // seconds does not cut that short.
        writeFile(QStringLiteral("services/org.freedesktop.secrets.service"),
                  "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sleep 8\n");
        writeFile(QStringLiteral("bus.conf"),
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:path=" +
                      dir.filePath(QStringLiteral("bus")).toUtf8() + "</listen><servicedir>" +
                      dir.filePath(QStringLiteral("services")).toUtf8() +
                      "</servicedir><limit name=\"service_start_timeout\">20000</limit>"
                      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        // Without forking the daemon stays a child of this process, so the destructor can stop it.
        // It prints its address on standard output, where it is read below.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                      QStringLiteral("--config-file=") + dir.filePath(QStringLiteral("bus.conf"))});
        // If the daemon does not come up the address stays empty, which the test asserts before it
        // goes on.
        if (daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(daemon.readLine().trimmed());
    }
    ~HangingSecretService()
    {
        // Stopped here, before the members are destroyed and the folder with its socket and
        // configuration is deleted.
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
    QTemporaryDir dir;
    QProcess daemon;
    QString address;

private:
    void writeFile(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }
};

TEST(KeychainWithHangingSecretService, WaitsOnceWithinItsBoundAndThenAnswersAtOnce)
{
    HangingSecretService bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QTemporaryDir home;

    // All four operations run in one process, so once the first wait has been given up the later
    // calls must not wait again. Even a single full wait would take about 8 seconds, twice the
    // time allowed below.
    const ToolRun run = runTool(bus.address, home.path(), QStringList{uniqueService()} + kOps);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(results(run.lines), (QStringList{QStringLiteral("get (none)"), QStringLiteral("set"),
                                               QStringLiteral("get (none)"), QStringLiteral("remove")}));
    // One call that waited for the service would take many seconds; the four together end well before.
    EXPECT_LT(run.elapsedMs, 4000);
    EXPECT_FALSE(anyFileHolds(home.path(), "secret-token-value"));
}

} // namespace
