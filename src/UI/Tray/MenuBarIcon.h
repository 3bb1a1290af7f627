#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The tray glyph: a paper-clip outline, full strength while copies are recorded and faded while paused.
namespace MenuBarIcon {
enum class State { active, paused };

// The glyph's 16 × 16 square drawn `side` pixels wide, on a transparent background.
QImage image(State state, int side = 16, const QColor& ink = Qt::black);

// The glyph at the sizes trays ask for, so none of them has to scale a small bitmap up.
QIcon icon(State state, const QColor& ink);
} // namespace MenuBarIcon
