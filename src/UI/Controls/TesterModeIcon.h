#pragma once

#include "Platform/Clock.h"

#include <QWidget>

class AppIconView;
class TesterModeSwitch;

// The application icon at the foot of the settings sidebar, which doubles as the hidden switch of the
// tester mode: the eighth tap of a run, each tap at most 2.0 s after the one before, toggles it. A red
// frame shows while the mode is on. The frame reaches 4 beyond the icon, so the view is size + 8 square.
class TesterModeIcon : public QWidget {
public:
    TesterModeIcon(int size, TesterModeSwitch& tester, const Clock& clock = Clock::system(), QWidget* parent = nullptr);

    static constexpr double maxTapGap = 2.0;
    static constexpr int tapsToToggle = 8;

    AppIconView* icon() const { return m_icon; }
    // The frame's corner radius: size × 0.225 + 3.
    qreal frameRadius() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tap();

    int m_size;
    TesterModeSwitch& m_tester;
    const Clock& m_clock;
    AppIconView* m_icon;
    int m_clicks = 0;
    double m_lastClick;
};
