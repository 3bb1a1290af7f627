#pragma once

#include <QIcon>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

// One excluded application: its icon (a faint square without one), its name over its ID, and a button
// that removes it from the list.
class ExcludedAppRow : public QWidget {
    Q_OBJECT
public:
    ExcludedAppRow(const QString& bundleID, const QString& displayName, const std::optional<QIcon>& icon,
                   QWidget* parent = nullptr);

    const QString& bundleID() const { return m_bundleID; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* idLabel() const { return m_id; }
    QAbstractButton* removeButton() const { return m_remove; }
    bool hasIcon() const { return m_hasIcon; }

signals:
    void removeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QString m_bundleID;
    bool m_hasIcon;
    QWidget* m_iconView;
    QLabel* m_name;
    QLabel* m_id;
    QAbstractButton* m_remove;
};
