#pragma once

#include "UI/Settings/SettingsTab.h"

#include <QList>
#include <QWidget>

class Clock;
class L10n;
class QLabel;
class QScrollArea;
class SettingsRouter;
class SidebarRow;
class TesterModeSwitch;

// The settings window's left column: the "Settings" heading, one row per pane (a divider above
// Permissions), and at the foot the application icon, which is the tester-mode switch, with the product
// name and version. The selection is the router's.
class SettingsSidebar : public QWidget {
public:
    // tester: the switch behind the footer's icon, its taps timed by `clock`; none shows the plain icon.
    SettingsSidebar(SettingsRouter& router, const L10n& l10n, TesterModeSwitch* tester, const Clock& clock,
                    QWidget* parent = nullptr);

    static constexpr int width = 220;

    QLabel* heading() const { return m_heading; }
    const QList<SidebarRow*>& rows() const { return m_rows; }
    SidebarRow* row(SettingsTab tab) const;
    QWidget* divider() const { return m_divider; }
    QWidget* footer() const { return m_footer; }
    QLabel* versionLabel() const { return m_version; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // The property list's short version, or "0.1.0" when it has none.
    static QString appVersion(const QString& shortVersion);

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    void select(SettingsTab tab);
    void applyColours();

    SettingsRouter& m_router;
    const L10n& m_l10n;
    QLabel* m_heading;
    QScrollArea* m_scroll;
    QList<SidebarRow*> m_rows;
    QWidget* m_divider = nullptr;
    QWidget* m_footer;
    QLabel* m_name;
    QLabel* m_version;
};
