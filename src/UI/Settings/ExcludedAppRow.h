#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

// One excluded application: its icon (a faint square without one), its name over its ID, and a button
// that removes it from the list. Name and icon are looked up whenever the row is drawn, so an application
// installed or removed meanwhile shows as it is now.
class ExcludedAppRow : public QWidget {
    Q_OBJECT
public:
    struct Shown {
        QString name;
        std::optional<QIcon> icon;
    };
    using Lookup = std::function<Shown(const QString& bundleID)>;

    ExcludedAppRow(const QString& bundleID, Lookup lookup, QWidget* parent = nullptr);

    const QString& bundleID() const { return m_bundleID; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* idLabel() const { return m_id; }
    QAbstractButton* removeButton() const { return m_remove; }
    bool hasIcon() const;

signals:
    void removeRequested();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColours();
    void lookUp();

    QString m_bundleID;
    Lookup m_lookup;
    class Icon;
    Icon* m_iconView;
    QLabel* m_name;
    QLabel* m_id;
    QAbstractButton* m_remove;
};
