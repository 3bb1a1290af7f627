#pragma once

#include <QColor>

// The accent and warning tones shared by every window.
class Theme {
public:
    Theme() = delete;
    static const QColor& accent(); // sRGB (10, 132, 255)
    static const QColor& warn();   // sRGB (255, 149, 0)
};
