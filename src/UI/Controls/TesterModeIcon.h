#pragma once

#include <QPointer>
#include <QWidget>

class AppIconView;
class Clock;
class TesterModeSwitch;

// The application icon at the foot of the settings sidebar, which doubles as the hidden switch of the
// tester mode: the eighth tap of a run, each tap at most 2.0 s after the one before, toggles it. The view is
// size × size and all of it answers taps. A red frame, size + 8 square and centred on the view, shows while the
// mode is on; it is drawn over the view's parent, so the view's layout keeps its size, and the parent leaves
// frameOutset around the view for the whole frame to show.
class TesterModeIcon : public QWidget {
public:
    TesterModeIcon(int size, TesterModeSwitch& tester, const Clock& clock, QWidget* parent = nullptr);
    ~TesterModeIcon() override;

    static constexpr double maxTapGap = 2.0;
    static constexpr int tapsToToggle = 8;
    static constexpr int frameOutset = 4;

    AppIconView* icon() const { return m_icon; }
    // The frame's corner radius: size × 0.225 + 3.
    qreal frameRadius() const;
    // The frame's own widget, a sibling laid over the view; none while the view has no parent.
    QWidget* frame() const;

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Frame;
    void tap();
    void placeFrame();

    int m_size;
    TesterModeSwitch& m_tester;
    const Clock& m_clock;
    AppIconView* m_icon;
    QPointer<QWidget> m_frame; // goes with the view, or before it with the parent
    int m_clicks = 0;
    double m_lastClick;
};
