#pragma once

class QWidget;

// Gives the scroll areas of a window the slim overlay indicator without a track in place of the style's
// scroll bars. Areas that show no vertical bar at all, and areas that already have the indicator, are left
// as they are.
class BlendScroller {
public:
    BlendScroller() = delete;

    // Walks the widget tree under root depth first; returns how many areas got the indicator.
    static int forceOverlayScrollers(QWidget* root);
};
