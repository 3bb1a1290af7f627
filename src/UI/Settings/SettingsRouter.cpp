/*
 * Stores the selected tab, then signals, but only on a change.
 */
#include "UI/Settings/SettingsRouter.h"

void SettingsRouter::setSelectedTab(SettingsTab tab)
{
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    emit selectedTabChanged(tab);
}
