#pragma once

#include "UI/Settings/SettingsServices.h"
#include "UI/Settings/SettingsTab.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class SettingsSidebar;

// The settings window's content: the sidebar, and beside it a scrolling column with the selected pane's
// heading over the pane. The pane is made anew each time another one is selected.
class SettingsView : public QWidget {
public:
    explicit SettingsView(const SettingsServices& services, QWidget* parent = nullptr);

    SettingsSidebar* sidebar() const { return m_sidebar; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QScrollArea* contentArea() const { return m_scroll; }
    QWidget* pane() const { return m_pane; }
    SettingsTab shownTab() const { return m_shownTab; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void show(SettingsTab tab);
    QWidget* makePane(SettingsTab tab);
    void relabel();
    void applyColours();

    SettingsServices m_services;
    SettingsSidebar* m_sidebar;
    QScrollArea* m_scroll;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_paneHolder;
    QWidget* m_pane = nullptr;
    SettingsTab m_shownTab = SettingsTab::general;
};
