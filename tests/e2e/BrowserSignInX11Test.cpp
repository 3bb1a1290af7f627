// The browser sign-in on the built application, the way a user goes through it: the tray opens the settings,
// the account pane's button opens the connect page in the browser (a stand-in that records the address), and
// the browser's callback, a second process, hands the code to the running instance, which exchanges it.
#include "Core/Online/Keychain.h"
#include "Platform/AppInfo.h"
#include "Platform/Qt/QtKeychainBackend.h"

#include "support/AppWindows.h"
#include "support/EventLoop.h"
#include "support/FakeWebService.h"
#include "support/FocusWatch.h"
#include "support/TempHome.h"
#include "support/X11TestTools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
const QString kBinary = QStringLiteral(TOVANELLE_BINARY_DIR "/tovanelle");
const QByteArray kSync = "/api/sync/tovanelle";
using Window = AppWindows::ShownWindow;

// Where the controls stand in the 760-wide window, from its top left corner.
const QPoint kGeneralRow(100, 70);
const QPoint kAccountRow(100, 241);
constexpr int kSignInFromRight = 78;     // the signed-out row's button
constexpr int kSyncSwitchFromRight = 63; // the signed-in pane's synchronisation switch
constexpr int kSyncSwitchY = 183;
// The close button on the title bar of the headless desktop's jwm.
constexpr int kCloseFromRight = 13;
constexpr int kCloseAbove = 12;

std::optional<Window> settingsWindow(const QProcessEnvironment& env)
{
    for (const Window& w : AppWindows::shown(env))
        if (w.frame.width() >= 720 && w.frame.height() >= 480)
            return w;
    return std::nullopt;
}

std::optional<bool> storedBool(const QString& defaultsFile, const QString& key)
{
    QFile file(defaultsFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QString filesHolding(const QString& folder, const QByteArray& text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            found.append(f.fileName());
    }
    return found.join(u", "_s);
}

QString s256(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

class BrowserSignIn : public ::testing::Test {
protected:
    BrowserSignIn()
    {
        env.insert(u"XDG_RUNTIME_DIR"_s, home.path() + u"/runtime"_s);
        env.insert(u"TOVANELLE_SERVICE_ORIGIN"_s, fake.origin());
        // The URL opener hands the page to xdg-open, which, on a desktop it does not recognise and without a
        // handler registered for http, starts $BROWSER with the address.
        for (const QString& name : {u"XDG_CURRENT_DESKTOP"_s, u"DESKTOP_SESSION"_s, u"KDE_FULL_SESSION"_s,
                                    u"GNOME_DESKTOP_SESSION_ID"_s, u"DEFAULT_BROWSER"_s})
            env.remove(name);
        env.insert(u"BROWSER"_s, browser);
    }
    ~BrowserSignIn() override
    {
        AppWindows::stop(app);
        for (const QString& key : {u"cloudToken"_s, u"cloudEmail"_s, u"cloudTier"_s, u"cloudDeviceID"_s})
            keychain.remove(key);
    }

    bool writeBrowser() const
    {
        QFile script(browser);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.toUtf8() + "'\n");
        script.close();
        return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The handler xdg-open would pick before $BROWSER; none on a desktop without a browser of its own.
    QString registeredBrowser() const
    {
        QProcess mime;
        mime.setProcessEnvironment(env);
        mime.start(u"xdg-mime"_s, {u"query"_s, u"default"_s, u"x-scheme-handler/http"_s});
        mime.waitForFinished(10000);
        return QString::fromUtf8(mime.readAllStandardOutput()).trimmed();
    }
    bool startApp()
    {
        app.setProcessEnvironment(env);
        app.start(kBinary, {});
        return EventLoop::waitUntil(
            [&] { return QFile::exists(home.path() + u"/runtime/app.tovanelle.Tovanelle/instance.sock"_s); }, 10000);
    }
    void stopApp()
    {
        AppWindows::stop(app);
        errors += app.readAllStandardError();
    }
    // What the browser starts for the page's redirect: a second process that hands the URL over and ends.
    bool openCallback(const QString& code, const QString& state)
    {
        QProcess callback;
        callback.setProcessEnvironment(env);
        callback.start(kBinary, {u"tovanelle://auth?code=%1&state=%2"_s.arg(code, state)});
        const bool ended = callback.waitForFinished(10000);
        errors += callback.readAllStandardError();
        return ended && callback.exitStatus() == QProcess::NormalExit && callback.exitCode() == 0;
    }
    bool click(const Window& window, QPoint at)
    {
        const bool done = AppWindows::click(env, window.frame.topLeft() + at, u"1"_s);
        EventLoop::spin(500);
        return done;
    }
    // Opens the settings window from the tray icon's menu of an empty history (Open, Pause, Clear, then Settings)
    // and presses the account pane's sign-in button, which opens the connect page in the browser.
    void signInFromTheTray(std::optional<Window>& window)
    {
        std::optional<QRect> icon;
        ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(icon = AppWindows::dockedIcon(env)); }, 10000))
            << "the desktop's tray did not dock the icon";
        ASSERT_TRUE(AppWindows::click(env, icon->center(), u"3"_s));
        EventLoop::spin(500);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(X11TestTools::key(u"Down"_s));
        ASSERT_TRUE(X11TestTools::key(u"Return"_s));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(window = settingsWindow(env)); }, 10000))
            << "no settings window";
        EventLoop::spin(500);
        ASSERT_TRUE(click(*window, kAccountRow));
        ASSERT_TRUE(click(*window, QPoint(window->frame.width() - kSignInFromRight, 126)));
        ASSERT_TRUE(EventLoop::waitUntil([&] { return !fileLines(opened).isEmpty(); }, 10000))
            << "the sign-in button did not open a page in the browser";
    }
    // The first request to `path` with `method` from the `from`th on.
    std::optional<FakeWebService::Request> firstRequest(const QByteArray& path, const QByteArray& method,
                                                        qsizetype from = 0) const
    {
        const QList<FakeWebService::Request> all = fake.requests();
        for (qsizetype i = from; i < all.size(); ++i)
            if (QUrl(QString::fromUtf8(all[i].path)).path().toUtf8() == path && all[i].method == method)
                return all[i];
        return std::nullopt;
    }

    TempHome home;
    const QString browser = home.path() + u"/browser"_s;
    const QString opened = home.path() + u"/opened.txt"_s;
    const QString defaultsFile = home.configHome() + u"/app.tovanelle.Tovanelle/defaults.json"_s;
    FakeWebService fake;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QtKeychainBackend backend{10000, 10000};
    Keychain keychain{backend, Keychain::serviceFor(AppInfo::bundleIdentifier())};
    QProcess app;
    QByteArray errors; // everything the application's processes wrote to stderr
};

TEST_F(BrowserSignIn, TheAccountPaneSignsInThroughTheBrowserAndTheTokenAuthorisesTheNextLaunch)
{
    ASSERT_TRUE(home.completeOnboarding());
    ASSERT_TRUE(writeBrowser());
    ASSERT_EQ(registeredBrowser(), QString()) << "xdg-open would open this desktop's browser, not $BROWSER";
    const QString token = u"e2e-token-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString code = u"e2e-code-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    fake.setAnswer(
        "/api/app/token",
        {200,
         QJsonDocument(QJsonObject{{u"token"_s, token}, {u"email"_s, u"signin@example.org"_s}, {u"tier"_s, u"pro"_s}})
             .toJson(QJsonDocument::Compact)});
    fake.setAnswer("/api/me", {200, R"({"email":"signin@example.org","tier":"pro"})"});
    fake.setAnswer(kSync, {200, R"({"version":0})"});

    ASSERT_TRUE(startApp());
    std::optional<Window> window;
    ASSERT_NO_FATAL_FAILURE(signInFromTheTray(window));

    const QStringList pages = fileLines(opened);
    ASSERT_EQ(pages.size(), 1) << pages.join(u' ').toStdString();
    const QUrl page(pages.first());
    EXPECT_EQ(page.adjusted(QUrl::RemoveQuery).toString(), fake.origin() + u"/app/connect"_s);
    const QUrlQuery query(page);
    EXPECT_EQ(query.queryItemValue(u"app"_s), u"tovanelle"_s);
    const QString challenge = query.queryItemValue(u"challenge"_s);
    const QString state = query.queryItemValue(u"state"_s);
    ASSERT_EQ(challenge.size(), 43);
    ASSERT_EQ(state.size(), 22);

    // Another pane, and the window closed with its frame's close button: the callback has to open it again, on
    // the account pane.
    ASSERT_TRUE(click(*window, kGeneralRow));
    ASSERT_TRUE(click(*window, QPoint(window->frame.width() - kCloseFromRight, -kCloseAbove)));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !settingsWindow(env); }, 5000)) << "the window did not close";

    // A callback with another state is refused and leaves the sign-in pending.
    ASSERT_TRUE(openCallback(code, u"forged-"_s + state));
    EventLoop::spin(1000);
    EXPECT_TRUE(fake.requests("/api/app/token").isEmpty());
    EXPECT_FALSE(settingsWindow(env)) << "a refused callback opened the settings";

    ASSERT_TRUE(openCallback(code, state));

    ASSERT_TRUE(EventLoop::waitUntil([&] { return !fake.requests("/api/app/token").isEmpty(); }, 10000))
        << "the callback was not exchanged";
    const FakeWebService::Request exchange = fake.requests("/api/app/token").first();
    EXPECT_EQ(exchange.method, "POST");
    EXPECT_FALSE(exchange.hasHeader("Authorization"));
    const QJsonObject body = exchange.json();
    EXPECT_EQ(body.value(u"code"_s).toString(), code);
    const QString verifier = body.value(u"verifier"_s).toString();
    EXPECT_EQ(s256(verifier).toStdString(), challenge.toStdString())
        << "the verifier is not the one behind the challenge";
    EXPECT_FALSE(body.value(u"deviceId"_s).toString().isEmpty());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return keychain.get(u"cloudToken"_s) == token; }, 10000))
        << "the token is not in the Secret Service";
    EXPECT_EQ(keychain.get(u"cloudEmail"_s), u"signin@example.org"_s);

    // The window is back, on the signed-in account pane: its synchronisation switch is where it is clicked.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(window = settingsWindow(env)); }, 5000))
        << "the accepted callback did not open the settings window";
    EventLoop::spin(500);
    ASSERT_NE(storedBool(defaultsFile, u"cloudSyncEnabled"_s), false);
    const QPoint syncSwitch(window->frame.width() - kSyncSwitchFromRight, kSyncSwitchY);
    ASSERT_TRUE(click(*window, syncSwitch));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return storedBool(defaultsFile, u"cloudSyncEnabled"_s) == false; }, 5000))
        << "the settings window does not show the account pane";
    ASSERT_TRUE(click(*window, syncSwitch));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return storedBool(defaultsFile, u"cloudSyncEnabled"_s) == true; }, 5000));

    // The same callback again is refused: the sign-in is over.
    ASSERT_TRUE(openCallback(code, state));
    EventLoop::spin(1000);
    EXPECT_EQ(fake.requests("/api/app/token").size(), 1);

    // The next launch refreshes the account and pulls with the stored token.
    stopApp();
    const qsizetype before = fake.requests().size();
    ASSERT_TRUE(startApp());
    const QByteArray bearer = "Bearer " + token.toUtf8();
    std::optional<FakeWebService::Request> refresh, pull;
    ASSERT_TRUE(EventLoop::waitUntil(
        [&] {
            refresh = firstRequest("/api/me", "GET", before);
            pull = firstRequest(kSync, "GET", before);
            return refresh && pull;
        },
        10000));
    EXPECT_EQ(refresh->header("Authorization"), bearer);
    EXPECT_EQ(pull->header("Authorization"), bearer);
    stopApp();

    for (const auto& [name, secret] :
         {std::pair(u"token"_s, token), std::pair(u"code"_s, code), std::pair(u"verifier"_s, verifier)}) {
        EXPECT_EQ(filesHolding(home.path(), secret.toUtf8()), QString()) << name.toStdString();
        EXPECT_FALSE(errors.contains(secret.toUtf8())) << name.toStdString();
    }
}

// The browser's callback while the privacy pane's application picker is open: the accepted callback shows the
// account pane behind the picker, which takes the privacy pane away inside the picker's own event loop. The
// picker then adds what was chosen, and the application goes on. Run on the sanitizer build too
// (scripts/test-sanitizers.sh), where anything touched after it was freed ends the application.
TEST_F(BrowserSignIn, ACallbackWhileTheAppPickerIsOpenLeavesThePickerWorking)
{
    ASSERT_TRUE(home.completeOnboarding());
    ASSERT_TRUE(writeBrowser());
    // An application that the picker lists first.
    const QString appID = u"org.example.PickedFirst"_s;
    QDir().mkpath(home.dataHome() + u"/applications"_s);
    {
        QFile entry(home.dataHome() + u"/applications/"_s + appID + u".desktop"_s);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=!Picked first\nExec=picked-first\n");
    }
    fake.setAnswer("/api/app/token", {200, R"({"token":"picker-token","email":"p@example.org","tier":"pro"})"});
    fake.setAnswer("/api/me", {200, R"({"email":"p@example.org","tier":"pro"})"});
    fake.setAnswer(kSync, {200, R"({"version":0})"});

    ASSERT_TRUE(startApp());
    std::optional<Window> window;
    ASSERT_NO_FATAL_FAILURE(signInFromTheTray(window));
    const QString state = QUrlQuery(QUrl(fileLines(opened).first())).queryItemValue(u"state"_s);
    ASSERT_FALSE(state.isEmpty());

    // Privacy, then "Add App…": the picker, the one window of about its size.
    ASSERT_TRUE(click(*window, QPoint(100, 146)));
    ASSERT_TRUE(click(*window, QPoint(window->frame.width() - 89, 345)));
    const auto picker = [&]() -> std::optional<Window> {
        for (const Window& w : AppWindows::shown(env))
            if (w.frame.width() < 720 && w.frame.width() >= 300)
                return w;
        return std::nullopt;
    };
    std::optional<Window> opened;
    ASSERT_TRUE(EventLoop::waitUntil([&] { return bool(opened = picker()); }, 10000)) << "the picker did not open";
    // The keys below go where the X server has the focus: the picker, once the window manager gave it the keyboard.
    ASSERT_TRUE(EventLoop::waitUntil(
        [&] { return X11TestTools::inputFocus() == opened->id && X11TestTools::activeWindow() == opened->id; }, 10000))
        << "the picker did not get the keyboard";
    FocusWatch watch({window->id, opened->id});
    ASSERT_TRUE(watch.usable());

    ASSERT_TRUE(openCallback(u"picker-code"_s, state));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !fake.requests("/api/app/token").isEmpty(); }, 10000))
        << "the callback was not accepted";
    ASSERT_EQ(app.state(), QProcess::Running);

    // The privacy pane went on the next turn of the picker's loop, before these keys arrive. Space chooses the
    // list's first row, Return is "Add".
    ASSERT_TRUE(X11TestTools::key(u"space"_s));
    ASSERT_TRUE(X11TestTools::key(u"Return"_s));
    EXPECT_TRUE(EventLoop::waitUntil(
        [&] {
            QFile file(defaultsFile);
            return file.open(QIODevice::ReadOnly) &&
                   QJsonDocument::fromJson(file.readAll()).object().value(u"excludedBundleIDs"_s).toArray() ==
                       QJsonArray{appID};
        },
        10000))
        << "the chosen application was not added";
    EXPECT_FALSE(picker());
    // The window the picker blocks never had the keyboard while the picker was open: keys typed then would be lost.
    const QList<FocusWatch::Event> seen = watch.events();
    const qsizetype closed = seen.indexOf({FocusWatch::Event::Unmap, opened->id});
    EXPECT_GE(closed, 0) << "the picker's window was not unmapped";
    EXPECT_FALSE(seen.first(closed < 0 ? seen.size() : closed).contains({FocusWatch::Event::FocusIn, window->id}))
        << "the settings window took the keyboard from the picker";
    EXPECT_EQ(app.state(), QProcess::Running);
    stopApp();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(errors.contains("ERROR: AddressSanitizer")) << errors.toStdString();
}

} // namespace
