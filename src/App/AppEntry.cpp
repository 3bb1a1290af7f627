#include "App/AppEntry.h"

#include "App/AppDelegate.h"
#include "App/CompositionRoot.h"
#include "Core/HistoryStore.h"
#include "Platform/AppInfo.h"
#include "Platform/Paths.h"
#include "Platform/Posix/HeapPolicy.h"
#include "Platform/Posix/PosixCrashDiagnostics.h"
#include "Platform/Qt/QtProcessLog.h"
#include "Platform/Qt/QuitSignals.h"
#include "Platform/Qt/TimerScheduler.h"
#include "Platform/Qt/UrlCallback.h"
#include "Platform/SystemLog.h"

#include <QApplication>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace {
AppDelegate* g_delegate = nullptr;

// The window system can end the process from inside the event loop (the X connection is gone when the
// session ends) without the loop returning: save on the way out all the same.
void saveAtExit()
{
    if (g_delegate)
        g_delegate->applicationWillTerminate();
}

QString urlArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i].startsWith(AppInfo::urlScheme() + QLatin1Char(':')))
            return arguments[i];
    return {};
}
} // namespace

int AppEntry::run(int& argc, char** argv)
{
    HeapPolicy::giveBackLargeBlocks();
    // First, so that a crash while starting is recorded too.
    PosixCrashDiagnostics::installHandler(Paths::crashDir());
    QApplication app(argc, argv);
    // Qt splits large fills and image conversions over its global pool, a thread per segment: the palette's
    // first paint alone would start six, each keeping its stack and malloc arena. Nothing of ours uses the
    // pool; one worker is enough for a window of this size.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The tester upload sends this process's own messages: keep them from the start. Kept past the end of main,
    // as threads that outlive it may still log.
    auto* processLog = new QtProcessLog;
    processLog->install();
    QApplication::setApplicationName(AppInfo::productName());
    QApplication::setApplicationVersion(AppInfo::shortVersion());
    QGuiApplication::setDesktopFileName(AppInfo::bundleIdentifier());
    // A tray application: it keeps running with no window open.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second instance hands over before it writes anything of its own.
    const QString url = urlArgument(QCoreApplication::arguments());
    // Before the composition root, which registers the main scheduler: the instance server has its own.
    TimerScheduler instanceScheduler;
    UrlCallback instance(instanceScheduler);
    switch (instance.listen()) {
    case UrlCallback::Listen::listening:
        break;
    case UrlCallback::Listen::anotherInstance:
        switch (instance.forward(url)) {
        case UrlCallback::HandOver::handedOver:
            return 0;
        case UrlCallback::HandOver::tooLong:
            std::fprintf(stderr,
                         "Tovanelle: the URL is %lld bytes long; the running instance takes at most %lld. "
                         "Nothing was handed over.\n",
                         static_cast<long long>(url.toUtf8().size()),
                         static_cast<long long>(UrlCallback::kMaxUrlBytes));
            return 1;
        case UrlCallback::HandOver::noAnswer:
            break;
        }
        std::fprintf(stderr, "Tovanelle: another instance holds %s but does not answer.\n",
                     qPrintable(instance.socketPath()));
        return 1;
    case UrlCallback::Listen::refused:
        // Better no guard than a socket another user may hold: nothing is sent or taken through it.
        SystemLog::write(QStringLiteral("Tovanelle: running without the single-instance guard: ") + instance.refusal());
        break;
    }

    // From here on a SIGTERM quits through the event loop, however long building the services takes.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);

    // It applies the stored language list first; nothing reads that list before the localizer's bootstrap,
    // which rewrites it.
    CompositionRoot root(*processLog);
    AppDelegate& delegate = root.delegate();
    g_delegate = &delegate;
    std::atexit(saveAtExit);

    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    // The session manager may end the session without a quit: have the history on disk first.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate, [] { HistoryStore::shared().saveNow(); });

    QObject::connect(&instance, &UrlCallback::urlReceived, &delegate,
                     [&root](const QString& received) { root.handleGetURLEvent(received); });

    delegate.applicationDidFinishLaunching();
    if (!url.isEmpty())
        root.handleGetURLEvent(url);

    const int status = app.exec();
    delegate.applicationWillTerminate();
    g_delegate = nullptr;
    return status;
}
