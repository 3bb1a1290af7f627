#pragma once

#include <QDialog>

class L10n;
class QLabel;

// The application's About window: icon, name, version and build, and the product page, at the width a
// desktop's own About windows have, so the window manager shows its whole title. An open panel speaks a new
// interface language at once, as every other window does.
class AboutPanel : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 360;

    explicit AboutPanel(const L10n& l10n, QWidget* parent = nullptr);

private:
    void relabel();

    const L10n& m_l10n;
    QLabel* m_version = nullptr;
};
