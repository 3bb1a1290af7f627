/*
 * Holds the selected pane and signals only real changes, so selecting the current pane again
 * rebuilds nothing.
 */
#include "UI/Settings/SettingsRouter.h"

SettingsRouter& SettingsRouter::shared()
{
    static auto* router = new SettingsRouter;
    return *router;
}

void SettingsRouter::setSelectedTab(SettingsTab tab)
{
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    emit selectedTabChanged(tab);
}
