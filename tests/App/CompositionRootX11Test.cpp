#include "App/CompositionRoot.h"

#include "Platform/AppCatalog.h"
#include "Platform/Scheduler.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Controls/Appearance.h"
#include "UI/Palette/HUDToast.h"
#include "support/TempHome.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
    CompositionRoot& make()
    {
        m_root = std::make_unique<CompositionRoot>();
        return *m_root;
    }

private:
    TempHome m_home;
    Scheduler& m_testScheduler;
    std::unique_ptr<CompositionRoot> m_root;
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
    {
        RootInTempHome root;
        root.make();
        for (qsizetype i = 0; i < helpers.size(); ++i)
            EXPECT_NE(helpers[i].second(), ofTheTests[i]) << helpers[i].first << " is not the root's";
        EXPECT_EQ(UserDefaults::shared().filePath(), root.defaultsFile());
    }
    for (qsizetype i = 0; i < helpers.size(); ++i)
        EXPECT_EQ(helpers[i].second(), ofTheTests[i]) << helpers[i].first;
}

// Before anything reads a setting, the framework's language list follows the stored interface language.
TEST(CompositionRoot, TheStoredLanguageIsTheFrameworksLanguageListFromTheStart)
{
    const QJsonArray french{QStringLiteral("fr")};
    const QList<std::tuple<const char*, QJsonObject, QJsonValue>> cases{
        {"a stored language", {{QStringLiteral("languageCode"), QStringLiteral("fr")}}, french},
        {"an empty one counts as stored", {{QStringLiteral("languageCode"), QString()}}, QJsonArray{QString()}},
        {"none: the list goes", {{QStringLiteral("AppleLanguages"), french}}, QJsonValue::Undefined},
    };
    for (const auto& [what, stored, list] : cases) {
        SCOPED_TRACE(what);
        RootInTempHome root;
        ASSERT_TRUE(root.writeDefaults(stored));
        root.make();
        EXPECT_EQ(root.storedDefaults().value(QStringLiteral("AppleLanguages")), list);
    }
}

TEST(CompositionRootDeathTest, AHelperReachedBeforeItIsRegisteredEndsTheProgram)
{
    // The child runs the program anew rather than forking this one, which runs Qt's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QList<std::pair<const char*, std::function<void()>>> helpers{
        {"UserDefaults", [] { UserDefaults::setShared(nullptr), UserDefaults::shared(); }},
        {"L10n", [] { L10n::setShared(nullptr), L10n::shared(); }},
        {"Appearance", [] { Appearance::setShared(nullptr), Appearance::shared(); }},
        {"AppCatalog", [] { AppCatalog::setShared(nullptr), AppCatalog::shared(); }},
        {"AppIconCache", [] { AppIconCache::setShared(nullptr), AppIconCache::shared(); }},
        {"HUDToast", [] { HUDToast::setShared(nullptr), HUDToast::shared(); }},
    };
    for (const auto& [name, reach] : helpers) {
        SCOPED_TRACE(name);
        EXPECT_DEATH(reach(), std::string(name) + "::shared\\(\\) before the application registered one");
    }
}
