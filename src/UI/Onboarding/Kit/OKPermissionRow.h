#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

// A permission with its reason: an icon chip, the title and body, and either the grant button or, once
// granted, the granted text in green (with a check in the chip).
class OKPermissionRow : public QWidget {
    Q_OBJECT
public:
    OKPermissionRow(const QString& icon, const QString& title, const QString& body, bool granted,
                    const QString& grantTitle, const QString& grantedTitle, std::function<void()> action,
                    QWidget* parent = nullptr);

    // The grant button while not granted, else none.
    QPushButton* grantButton() const { return m_grant; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_grant = nullptr;
};
