/*
 * Takes crashes from a dying process to the report the web service receives. A helper program is
 * killed by a signal and leaves a record in a folder; PosixCrashDiagnostics then hands that record
 * to a CrashReporter, which posts it to a local fake service. The crash has to come before the
 * launch that delivers it. Other tests skip the helper and give the reporter made-up diagnostics.
 * The reporter shares one defaults file with the tests, holding the install identifier and the
 * on/off switch. The last tests check CrashConfig by itself.
 */
#include "Core/Online/CrashReporter.h"
#include "Core/Online/CrashConfig.h"
#include "Core/Online/WebClient.h"
#include "Platform/AppInfo.h"
#include "Platform/Posix/PosixCrashDiagnostics.h"
#include "Platform/UserDefaults.h"

#include "support/EventLoop.h"
#include "support/FakeWebService.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace {
// Crashes a separate process so that the test program survives. A failed ASSERT leaves only this
// function; the calling test carries on.
void crashInto(const QString& folder, const char* mode)
{
    const QByteArray program = QByteArrayLiteral(TOVANELLE_CRASH_HELPER);
    const QByteArray dir = QFile::encodeName(folder);
    // posix_spawn() wants pointers to non-const characters but does not write through them. The
    // two byte arrays must live until the call returns, and the list ends with a null pointer.
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(dir.constData()), const_cast<char*>(mode),
                    nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    // Waiting for the helper's end means it has finished with the folder before a launch reads it.
    waitpid(pid, &status, 0);
    // The helper must have died from a signal; a normal exit, even with an error code, fails here.
    ASSERT_TRUE(WIFSIGNALED(status));
}

// The OS version doubles as a label by which tests recognise a report. Passing no signal leaves
// the termination reason unset too.
CrashDiagnostic diagnostic(const QString& osVersion, std::optional<int> signal = SIGSEGV)
{
    CrashDiagnostic d;
    d.osVersion = osVersion;
    d.arch = QStringLiteral("x86_64");
    d.callStackTree = R"({"callStackPerThread":true,"callStacks":[]})";
    d.signal = signal;
    if (signal)
        d.terminationReason = QStringLiteral("SIGSEGV");
    return d;
}

// A port on this machine that nobody listens on.
QString closedOrigin()
{
    QTcpServer server;
    // With no port given, the system picks a free one. The number is read while the server
    // listens, and the port closes when the server is destroyed on return.
    server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

class CrashReporterTest : public ::testing::Test {
protected:
    // Declared first because the crash folder and the defaults file lie inside it; the reporter
    // comes last as it uses the client and the defaults.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("crashes"));
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeWebService service;
    WebClient client{ServiceOrigin(service.origin())};
    CrashReporter reporter{client, defaults};

    // Hands the crash folder to the reporter as a launch does, and waits for the delivery to end.
    void launch(CrashReporter& subscriber)
    {
        PosixCrashDiagnostics diagnostics(folder);
        diagnostics.addSubscriber(&subscriber);
    }
    // Counts all reports since the service was made and is satisfied by more than asked, so exact
    // numbers need expectNoOtherReportThan().
    bool waitForReports(qsizetype count)
    {
        return EventLoop::waitUntil([&] { return service.requests("/api/crash").size() >= count; });
    }
    // Nothing more arrives: a last report is sent and is the only new one.
    void expectNoOtherReportThan(qsizetype count)
    {
        // Absence cannot be waited for, so a known report is sent instead. With count 1, two must
        // arrive and, after a further 200 ms for stragglers, still be two. The sentinel is looked
        // for in the whole list, so the order of arrival does not matter.
        reporter.didReceive({DiagnosticPayload{{diagnostic(QStringLiteral("sentinel"))}}});
        ASSERT_TRUE(waitForReports(count + 1));
        EventLoop::spin(200);
        const auto requests = service.requests("/api/crash");
        ASSERT_EQ(requests.size(), count + 1);
        EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const FakeWebService::Request& r) {
            return r.json().value(QLatin1String("osVersion")).toString() == QLatin1String("sentinel");
        }));
    }
};
} // namespace

TEST_F(CrashReporterTest, ACrashOfTheLastRunIsReportedAnonymouslyOnceAndItsRecordRemoved)
{
    crashInto(folder, "kill-segv");
    launch(reporter);
    ASSERT_TRUE(waitForReports(1));
    const FakeWebService::Request request = service.requests("/api/crash").first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));

    const QJsonObject report = request.json();
    EXPECT_EQ(report.value(QLatin1String("type")), QJsonValue(QStringLiteral("crash")));
    EXPECT_EQ(report.value(QLatin1String("app")), QJsonValue(QStringLiteral("tovanelle")));
    EXPECT_EQ(report.value(QLatin1String("signal")), QJsonValue(SIGSEGV));
    EXPECT_EQ(report.value(QLatin1String("terminationReason")), QJsonValue(QStringLiteral("SIGSEGV")));
    EXPECT_EQ(report.value(QLatin1String("appVersion")), QJsonValue(AppInfo::shortVersion()));
    EXPECT_EQ(report.value(QLatin1String("build")), QJsonValue(AppInfo::buildNumber()));
    EXPECT_EQ(report.value(QLatin1String("arch")).toString(), QSysInfo::currentCpuArchitecture());
    EXPECT_FALSE(report.value(QLatin1String("osVersion")).toString().isEmpty());
    EXPECT_FALSE(report.contains(QLatin1String("exceptionType")));
    EXPECT_FALSE(report.contains(QLatin1String("exceptionCode")));
    const QString installID = report.value(QLatin1String("installID")).toString();
    EXPECT_EQ(installID, defaults.string(QStringLiteral("crashInstallID")).value_or(QString()));
    // If no identifier existed, both sides of the comparison above would be empty and equal;
    // parsing it as a UUID rules that out.
    EXPECT_FALSE(QUuid::fromString(installID).isNull());
    EXPECT_EQ(installID, installID.toUpper());
    // The call stack is JSON text with the helper's frames in it.
    const QJsonObject tree =
        QJsonDocument::fromJson(report.value(QLatin1String("callStack")).toString().toUtf8()).object();
    const QJsonArray roots = tree.value(QLatin1String("callStacks"))[0][QLatin1String("callStackRootFrames")].toArray();
    ASSERT_EQ(roots.size(), 1);
    EXPECT_TRUE(roots.first().toObject().contains(QLatin1String("buildID")));

    // The record is gone after delivery, so the second launch finds nothing to send.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    launch(reporter);
    expectNoOtherReportThan(1);
}

TEST_F(CrashReporterTest, AReportThatFailsIsLostNotSentAgain)
{
    // The service answers 500 to the first launch's report.
    FakeWebService::Answer failure;
    failure.status = 500;
    service.setAnswer("/api/crash", failure);
    crashInto(folder, "abort");
    launch(reporter);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    // No service at all for the next one.
    crashInto(folder, "null-write");
    WebClient unreachable{ServiceOrigin(closedOrigin())};
    CrashReporter offline(unreachable, defaults);
    launch(offline);
    // Records are removed even though this report cannot reach anyone: removal does not depend on
    // the outcome of the request.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    service.setAnswer("/api/crash", FakeWebService::Answer{});
    launch(reporter);
    // The one report counted is the first, which arrived and was answered with 500. Had either
    // crash been sent again, the total with the sentinel would exceed two.
    expectNoOtherReportThan(1);
}

TEST_F(CrashReporterTest, EveryCrashOfEveryPayloadIsSentAndOnlyCrashesAre)
{
    // Two diagnostics, none and one make three reports; the empty payload must add nothing.
    reporter.didReceive({DiagnosticPayload{{diagnostic(QStringLiteral("a")), diagnostic(QStringLiteral("b"))}},
                         DiagnosticPayload{}, DiagnosticPayload{{diagnostic(QStringLiteral("c"), std::nullopt)}}});
    ASSERT_TRUE(waitForReports(3));
    // Keyed by label since reports may arrive in any order, and QMap returns its keys sorted. A
    // duplicate would vanish in the map but is caught by the exact count at the end.
    QMap<QString, QJsonObject> byOs;
    for (const auto& request : service.requests("/api/crash"))
        byOs.insert(request.json().value(QLatin1String("osVersion")).toString(), request.json());
    EXPECT_EQ(byOs.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(byOs[QStringLiteral("a")].value(QLatin1String("signal")), QJsonValue(SIGSEGV));
    // Absent, not null.
    EXPECT_FALSE(byOs[QStringLiteral("c")].contains(QLatin1String("signal")));
    EXPECT_FALSE(byOs[QStringLiteral("c")].contains(QLatin1String("terminationReason")));
    expectNoOtherReportThan(3);
}

TEST_F(CrashReporterTest, TheSwitchIsReadAtEachDelivery)
{
    struct Case {
        std::optional<QJsonValue> stored;
        bool sent;
    };
    // Only a stored boolean false switches reporting off. A missing key, the text "false" and the
    // number 0 leave it on, so four of the five deliveries are sent.
    const Case cases[] = {
        {std::nullopt, true},       {QJsonValue(true), true},
        {QJsonValue(false), false}, {QJsonValue(QStringLiteral("false")), true}, // not a boolean
        {QJsonValue(0), true},
    };
    qsizetype expected = 0;
    for (const Case& c : cases) {
        if (c.stored)
            defaults.setValue(QStringLiteral("crashReportingEnabled"), *c.stored);
        else
            defaults.remove(QStringLiteral("crashReportingEnabled"));
        reporter.didReceive({DiagnosticPayload{{diagnostic(QStringLiteral("switch"))}}});
        if (c.sent)
            ++expected;
    }
    // Puts the switch back to its default so that the sentinel is sent whatever the last case
    // stored.
    defaults.remove(QStringLiteral("crashReportingEnabled"));
    expectNoOtherReportThan(expected);
}

TEST(CrashConfig, TheInstallIdentifierIsMadeOnceAndKept)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    QString first, second;
    // Both threads ask while no identifier is stored. If looking it up and storing it were not one
    // step, each could make its own and the results would differ.
    std::thread a([&] { first = CrashConfig::installID(defaults); });
    std::thread b([&] { second = CrashConfig::installID(defaults); });
    a.join();
    b.join();
    EXPECT_EQ(first, second);
    // 32 hexadecimal digits and 4 hyphens, without braces.
    EXPECT_EQ(first.size(), 36);
    EXPECT_EQ(first, first.toUpper());
    EXPECT_EQ(CrashConfig::installID(defaults), first);
    // A second object on the same path has to read the file, which shows that the identifier was
    // written to disk and not just held in memory.
    EXPECT_EQ(UserDefaults(defaults.filePath()).string(QStringLiteral("crashInstallID")), first);

    defaults.setString(QStringLiteral("crashInstallID"), QStringLiteral("kept-as-stored"));
    // A stored value is returned as it is, without a check that it is a UUID.
    EXPECT_EQ(CrashConfig::installID(defaults), QStringLiteral("kept-as-stored"));
}

TEST(CrashConfig, TheEndpointIsTheOriginsCrashPath)
{
    EXPECT_EQ(CrashConfig::endpoint(ServiceOrigin(QStringLiteral("https://tovanelle.app"))),
              QUrl(QStringLiteral("https://tovanelle.app/api/crash")));
    // Plain http to a remote host yields no endpoint.
    EXPECT_FALSE(CrashConfig::endpoint(ServiceOrigin(QStringLiteral("http://example.com"))));
}
