/*
 * Declares a badge that holds one granted flag and derives its text and colours from it.
 */
#pragma once

#include <QWidget>

class L10n;
class QLabel;

// A coloured dot and "Granted" / "Not granted" in the current interface language.
class PermissionStatusBadge : public QWidget {
public:
    explicit PermissionStatusBadge(bool granted, QWidget* parent = nullptr);
    PermissionStatusBadge(bool granted, L10n& l10n, QWidget* parent = nullptr);

    bool granted() const { return m_granted; }
    void setGranted(bool granted);

    QLabel* textLabel() const { return m_text; }
    QColor dotColour() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    // Held by reference, so it must outlive the badge.
    L10n& m_l10n;
    bool m_granted;
    // A plain QWidget here because the concrete dot type is local to the .cpp.
    QWidget* m_dot;
    QLabel* m_text;
};
