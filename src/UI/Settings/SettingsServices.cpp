/*
 * Gathers the application's shared objects into one bundle of borrowed pointers. The tester
 * switch, account, updater and both callbacks stay empty here; SettingsWindowController has
 * setters for the first three, and an empty callback means the default dialog.
 */
#include "UI/Settings/SettingsServices.h"

#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"
#include "Core/Permissions.h"
#include "Platform/AppCatalog.h"
#include "Platform/Qt/QtUrlOpener.h"
#include "Support/L10n.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Settings/SettingsRouter.h"

SettingsServices SettingsServices::shared()
{
    SettingsServices services;
    services.settings = &AppSettings::shared();
    services.l10n = &L10n::shared();
    services.router = &SettingsRouter::shared();
    services.history = &HistoryStore::shared();
    services.permissions = &Permissions::shared();
    services.catalog = &AppCatalog::shared();
    services.icons = &AppIconCache::shared();
    services.opener = &QtUrlOpener::shared();
    return services;
}
