#include "App/CompositionRoot.h"

#include "Core/AppSettings.h"
#include "Core/Online/ImproveReporter.h"
#include "Core/UsageSink.h"
#include "Platform/AppCatalog.h"
#include "Platform/Qt/QtProcessLog.h"
#include "Platform/Scheduler.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/TesterModeIcon.h"
#include "UI/Palette/HUDToast.h"
#include "UI/Settings/SettingsSidebar.h"
#include "support/EventLoop.h"
#include "support/FakeWebService.h"
#include "support/TempHome.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {
// The application's own composition root, in a home of its own, for the life of the object.
class RootInTempHome {
public:
    RootInTempHome() : m_testScheduler(Scheduler::main()) {}
    ~RootInTempHome()
    {
        m_root.reset();
        // The root registered its own scheduler and helpers while it lived.
        Scheduler::setMain(&m_testScheduler);
        TestServices::install();
    }
    bool writeDefaults(const QJsonObject& values) const
    {
        QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
        QFile f(defaultsFile());
        return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(values).toJson()) > 0;
    }
    QJsonObject storedDefaults() const
    {
        QFile f(defaultsFile());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    QString defaultsFile() const
    {
        return m_home.configHome() + QStringLiteral("/app.tovanelle.Tovanelle/defaults.json");
    }
    const TempHome& home() const { return m_home; }
    // The log the root is given, which the entry installs before it makes the root.
    QtProcessLog& processLog() { return m_log; }
    CompositionRoot& make()
    {
        m_root = std::make_unique<CompositionRoot>(m_log);
        return *m_root;
    }

private:
    TempHome m_home;
    Scheduler& m_testScheduler;
    QtProcessLog m_log;
    std::unique_ptr<CompositionRoot> m_root;
};

// The service origin that roots made in its lifetime are configured with.
class ConfiguredOrigin {
public:
    explicit ConfiguredOrigin(const QString& origin) : m_previous(qgetenv("TOVANELLE_SERVICE_ORIGIN"))
    {
        qputenv("TOVANELLE_SERVICE_ORIGIN", origin.toUtf8());
    }
    ~ConfiguredOrigin() { qputenv("TOVANELLE_SERVICE_ORIGIN", m_previous); }

private:
    QByteArray m_previous;
};
} // namespace

// The order in which the application's own composition root adds its launch steps: the one the delegate runs.
TEST(CompositionRoot, AddsTheLaunchStepsInTheStartUpOrder)
{
    RootInTempHome root;
    EXPECT_EQ(root.make().delegate().launchStepNames(), (QStringList{
                                                            QStringLiteral("L10n"),
                                                            QStringLiteral("KeyEquivalent"),
                                                            QStringLiteral("StatusItemController"),
                                                            QStringLiteral("ClipboardMonitor"),
                                                            QStringLiteral("GlobalHotKey"),
                                                            QStringLiteral("OnboardingWindowController"),
                                                            QStringLiteral("UpdaterController"),
                                                            QStringLiteral("QuenbyBridge"),
                                                            QStringLiteral("CloudAccount"),
                                                            QStringLiteral("CloudSync"),
                                                            QStringLiteral("CrashReporter"),
                                                            QStringLiteral("ImproveReporter"),
                                                            QStringLiteral("TesterMode"),
                                                        }));
}

// The helpers that code reaches through shared() are the root's own, over the user's defaults file.
TEST(CompositionRoot, MakesAndRegistersTheHelpersReachedThroughShared)
{
    const QList<std::pair<const char*, std::function<const void*()>>> helpers{
        {"UserDefaults", [] { return &UserDefaults::shared(); }}, {"L10n", [] { return &L10n::shared(); }},
        {"Appearance", [] { return &Appearance::shared(); }},     {"AppCatalog", [] { return &AppCatalog::shared(); }},
        {"AppIconCache", [] { return &AppIconCache::shared(); }}, {"HUDToast", [] { return &HUDToast::shared(); }},
    };
    QList<const void*> ofTheTests;
    for (const auto& [name, shared] : helpers)
        ofTheTests.append(shared());
    const UsageSink* sinkOfTheTests = &UsageSink::shared();
    const ImproveReporter* reporter = nullptr;
    {
        RootInTempHome root;
        root.make();
        for (qsizetype i = 0; i < helpers.size(); ++i)
            EXPECT_NE(helpers[i].second(), ofTheTests[i]) << helpers[i].first << " is not the root's";
        EXPECT_EQ(UserDefaults::shared().filePath(), root.defaultsFile());
        // The usage sink is the root's reporter, its queue in the user's data folder.
        reporter = dynamic_cast<const ImproveReporter*>(&UsageSink::shared());
        ASSERT_NE(reporter, nullptr);
        EXPECT_NE(&UsageSink::shared(), sinkOfTheTests);
        EXPECT_EQ(reporter->queueFile(),
                  root.home().dataHome() + QStringLiteral("/app.tovanelle.Tovanelle/improve-queue.jsonl"));
    }
    for (qsizetype i = 0; i < helpers.size(); ++i)
        EXPECT_EQ(helpers[i].second(), ofTheTests[i]) << helpers[i].first;
    // Statistics are still recorded while the application object goes away, after the root.
    EXPECT_EQ(&UsageSink::shared(), reporter);
}

// The root's web client serves the configured origin: the usage reporter's batches arrive there.
TEST(CompositionRoot, StatisticsGoToTheConfiguredService)
{
    FakeWebService service;
    const ConfiguredOrigin origin(service.origin());
    RootInTempHome root;
    root.make();
    auto* reporter = dynamic_cast<ImproveReporter*>(&UsageSink::shared());
    ASSERT_NE(reporter, nullptr);
    reporter->record(QStringLiteral("root.test"), {});
    reporter->flushNow(false);
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !service.requests("/api/improve").isEmpty(); }, 10000));
    const QJsonArray events = service.requests("/api/improve").first().json().value(QStringLiteral("events")).toArray();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().toObject().value(QStringLiteral("n")).toString(), QStringLiteral("root.test"));
}

// The settings' login item is the user's autostart entry: the first launch registers it, switching it off
// removes it.
TEST(CompositionRoot, TheLoginItemIsTheUsersAutostartEntry)
{
    RootInTempHome root;
    root.make();
    const QString entry = root.home().configHome() + QStringLiteral("/autostart/app.tovanelle.Tovanelle.desktop");
    EXPECT_TRUE(QFile::exists(entry));
    AppSettings::shared().setLaunchAtLogin(false);
    EXPECT_FALSE(QFile::exists(entry));
}

// The settings window over the root's services: its tester switch, eight quick taps on the sidebar's icon, is
// the root's tester mode, which sends the log it was given to the configured service; a closed window opens
// again on the pane selected last.
TEST(CompositionRoot, TheSettingsWindowKeepsItsPaneAndItsTesterSwitchSendsTheProcessLog)
{
    FakeWebService service;
    const ConfiguredOrigin origin(service.origin());
    RootInTempHome root;
    root.processLog().install();
    root.make();
    qWarning("kept by the process log");
    SettingsWindowController& settings = SettingsWindowController::shared();
    settings.show(SettingsTab::history);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.window()));
    // The footer's first row.
    auto* icon = dynamic_cast<TesterModeIcon*>(settings.view()->sidebar()->footer()->layout()->itemAt(0)->widget());
    ASSERT_NE(icon, nullptr);
    for (int i = 0; i < TesterModeIcon::tapsToToggle; ++i)
        QTest::mouseClick(icon, Qt::LeftButton);
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !service.requests("/api/testlog").isEmpty(); }, 10000));
    EXPECT_TRUE(service.requests("/api/testlog")
                    .first()
                    .json()
                    .value(QStringLiteral("log"))
                    .toString()
                    .contains(QStringLiteral("kept by the process log")));

    settings.window()->close();
    ASSERT_TRUE(EventLoop::waitUntil([&] { return settings.window() == nullptr; }, 5000));
    settings.show();
    ASSERT_NE(settings.view(), nullptr);
    EXPECT_EQ(settings.view()->shownTab(), SettingsTab::history);
}
