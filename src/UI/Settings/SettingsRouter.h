#pragma once

#include "UI/Settings/SettingsTab.h"

#include <QObject>

// Which settings pane is selected. One for the whole run, so the last pane outlives the window.
class SettingsRouter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    SettingsTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(SettingsTab tab);

signals:
    void selectedTabChanged(SettingsTab tab);

private:
    SettingsTab m_selectedTab = SettingsTab::general;
};
