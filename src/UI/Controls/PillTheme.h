#pragma once

#include <QColor>

// The two appearance-dependent colours of the pill controls, resolved for the appearance being drawn.
class PillTheme {
public:
    PillTheme() = delete;
    static QColor field(bool dark);       // white at 0.06 in dark, black at 0.05 in light
    static QColor fieldBorder(bool dark); // white / black at 0.12
};
