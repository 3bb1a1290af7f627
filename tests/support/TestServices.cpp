#include "support/TestServices.h"

#include "Platform/AppCatalog.h"
#include "Platform/Clock.h"
#include "Platform/Scheduler.h"
#include "Platform/UserDefaults.h"
#include "Support/AppLanguage.h"
#include "Support/L10n.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Controls/Appearance.h"
#include "UI/Palette/HUDToast.h"

#include <QCoreApplication>
#include <QTemporaryDir>

void TestServices::install()
{
    // The folder goes when the program ends; the services live as long as it runs, as in the application.
    static QTemporaryDir folder;
    static UserDefaults* const defaults = new UserDefaults(folder.filePath(QStringLiteral("defaults.json")));
    static L10n* const l10n = new L10n(*defaults, &AppLanguages::systemPreferredLanguages);
    static Appearance* const appearance = new Appearance(QCoreApplication::instance());
    static AppCatalog* const catalog = new AppCatalog(Clock::system());
    static AppIconCache* const icons = new AppIconCache(AppIconCache::lookupIn(*catalog));
    static HUDToast* const toast = new HUDToast(Scheduler::main());
    UserDefaults::setShared(defaults);
    L10n::setShared(l10n);
    Appearance::setShared(appearance);
    AppCatalog::setShared(catalog);
    AppIconCache::setShared(icons);
    HUDToast::setShared(toast);
}
