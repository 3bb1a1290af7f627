#pragma once

#include "UI/Settings/SettingsServices.h"
#include "UI/Settings/SettingsTab.h"
#include "UI/Settings/SettingsView.h"

#include <QObject>
#include <QPointer>

#include <optional>

// Opens the settings window on a pane, builds it when there is none, and lets it go when it is closed: the
// next opening builds a new one, on the pane the router kept.
class SettingsWindowController : public QObject {
public:
    static constexpr int initialWidth = 760;
    static constexpr int initialHeight = 520;
    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 480;

    explicit SettingsWindowController(SettingsServices services, QObject* parent = nullptr);
    // An open window goes with its controller: its panes hold the controller's services.
    ~SettingsWindowController() override;
    // The one the application registered.
    static SettingsWindowController& shared();
    static void setShared(SettingsWindowController* controller);

    // Services that come up later in the launch than the controller may.
    void setTester(TesterModeSwitch* tester) { m_services.tester = tester; }
    void setAccount(AccountService* account) { m_services.account = account; }
    void setUpdater(UpdaterController* updater) { m_services.updater = updater; }

    // Without a tab, on the pane selected last.
    void show(std::optional<SettingsTab> tab = std::nullopt);
    // The window while it is open.
    QWidget* window() const { return m_window; }
    SettingsView* view() const { return m_view; }

private:
    void build();
    void retitle();

    SettingsServices m_services;
    QPointer<QWidget> m_window;
    QPointer<SettingsView> m_view;
};
