#pragma once

#include "UI/Settings/SettingsTab.h"

#include <QAbstractButton>

class IconChip;
class L10n;
class QLabel;

// One pane in the sidebar: its icon chip and title on a rounded row, accent blue with white text while
// selected. The whole row is the button; Space on it
// selects its pane.
class SidebarRow : public QAbstractButton {
public:
    SidebarRow(SettingsTab tab, const L10n& l10n, QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 8;

    SettingsTab tab() const { return m_tab; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QLabel* titleLabel() const { return m_title; }
    IconChip* chip() const { return m_chip; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relabel();
    void applyColours();

    SettingsTab m_tab;
    const L10n& m_l10n;
    bool m_selected = false;
    IconChip* m_chip;
    QLabel* m_title;
};
