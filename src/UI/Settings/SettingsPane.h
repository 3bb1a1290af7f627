#pragma once

#include <QWidget>

class QVBoxLayout;
class SettingsCard;

// What every pane is: a vertical stack of cards and footer notes, 14 apart.
class SettingsPane : public QWidget {
public:
    explicit SettingsPane(QWidget* parent = nullptr);

protected:
    QVBoxLayout* stack() const { return m_stack; }
    SettingsCard* addCard();

private:
    QVBoxLayout* m_stack;
};
