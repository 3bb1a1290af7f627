/*
 * Builds each tone once, at the first call, and hands out references to that one object.
 */
#include "Support/Theme.h"

const QColor& Theme::accent()
{
    static const QColor colour(10, 132, 255);
    return colour;
}

const QColor& Theme::warn()
{
    static const QColor colour(255, 149, 0);
    return colour;
}
