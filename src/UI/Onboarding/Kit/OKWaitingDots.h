#pragma once

#include <QWidget>

class QTimer;

// Three accent dots, the bright one stepping along every 0.4 s, beside a status text.
class OKWaitingDots : public QWidget {
    Q_OBJECT
public:
    explicit OKWaitingDots(const QString& text, QWidget* parent = nullptr);

    int phase() const { return m_phase; }
    // One step of the animation, as the timer makes it.
    void step();

private:
    class Dots;

    int m_phase = 0;
    Dots* m_dots;
    QTimer* m_timer;
};
