#pragma once

#include <QWidget>

class QVBoxLayout;

// A rounded card that groups settings rows (and the dividers between them), stacked top to bottom.
class SettingsCard : public QWidget {
public:
    explicit SettingsCard(QWidget* parent = nullptr);

    void addWidget(QWidget* content);
    QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};
