#pragma once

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

    // Replaces area's vertical scroll bar; the indicator is a child of area.
    static SlimScrollBar* attach(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SlimScrollBar(QAbstractScrollArea* area);
    void follow();
    void place();

    QAbstractScrollArea* m_area;
};
