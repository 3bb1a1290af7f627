#pragma once

#include "Platform/Scheduler.h"

#include <QScrollBar>

class QAbstractScrollArea;

// The slim scroll indicator of the design, laid over the trailing edge of a scroll area's content in place
// of the area's own vertical scroll bar with its arrow buttons: a rounded thumb on a clear track, shown only
// while there is something to scroll. The area's own bar stays the source of truth (hidden), so wheel and
// keyboard scrolling work as before; the indicator follows it and can be dragged. Used by every scrolling
// view of the palette and the settings window.
class SlimScrollBar : public QScrollBar {
public:
    static constexpr int thickness = 7;
    static constexpr int inset = 2; // from the content's edges

    static constexpr int hideDelayMs = 1000;

    // Replaces area's vertical scroll bar; the indicator is a child of area.
    static SlimScrollBar* attach(QAbstractScrollArea* area);
    // The same, hiding itself as an overlay scroller does: its thumb shows while the content scrolls or the
    // pointer is over the indicator (or drags it), and goes hideDelayMs after the last of these.
    static SlimScrollBar* attachHiding(QAbstractScrollArea* area, Scheduler& scheduler);
    ~SlimScrollBar() override;

    // Whether the thumb is drawn now: always for an indicator that does not hide.
    bool isRevealed() const { return m_revealed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SlimScrollBar(QAbstractScrollArea* area, Scheduler* scheduler);
    void follow();
    void place();
    void reveal();
    void hideLater();

    QAbstractScrollArea* m_area;
    Scheduler* m_scheduler; // none: never hides
    bool m_revealed;
    bool m_pointerOver = false;
    Scheduler::TaskID m_hiding = 0;
};
