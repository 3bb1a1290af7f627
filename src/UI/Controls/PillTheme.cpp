/*
 * Tints with translucent white or black, so the surface beneath still shows through.
 */
#include "UI/Controls/PillTheme.h"

QColor PillTheme::field(bool dark)
{
    return dark ? QColor(255, 255, 255, 15) : QColor(0, 0, 0, 13);
}

QColor PillTheme::fieldBorder(bool dark)
{
    return dark ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 31);
}
