#pragma once

#include <QWidget>

class PillButton;

// A PillButton with its action as the clicked() signal. `filled` is read once, when it is made; the
// title may change at any time and the button takes its new width at once.
class KVPillButton : public QWidget {
    Q_OBJECT
public:
    KVPillButton(const QString& title, bool filled, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    PillButton* button() const { return m_button; }

signals:
    void clicked();

private:
    PillButton* m_button;
};
