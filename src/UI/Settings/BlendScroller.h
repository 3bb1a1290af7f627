#pragma once

class QWidget;
class Scheduler;

// Gives the scroll areas of a window the slim overlay indicator without a track in place of the style's
// scroll bars, hiding itself when the content rests (on the scheduler's time). Areas that show no vertical bar
// at all, and areas that already have the indicator, are left as they are.
class BlendScroller {
public:
    BlendScroller() = delete;

    // Walks the widget tree under root depth first; returns how many areas got the indicator.
    static int forceOverlayScrollers(QWidget* root, Scheduler& scheduler);
};
