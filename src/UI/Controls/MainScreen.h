#pragma once

#include <QList>
#include <QRect>

#include <optional>

class Workspace;

namespace MainScreen {
// The available area of the primary screen, else of the first screen; none with no screen at all.
std::optional<QRect> visibleFrame();

// The available area of the screen that holds the keyboard focus: the one with the largest part of the
// focused window, else the one under the pointer, else the first screen; none with no screen at all.
// nullptr: no window is asked about, the pointer decides.
std::optional<QRect> focusedVisibleFrame(Workspace* workspace);
// The same for the desktop registered with setWorkspace().
std::optional<QRect> focusedVisibleFrame();
// The desktop the composition root made (not owned); nullptr unregisters it.
void setWorkspace(Workspace* workspace);

// The position in `screens` of the one that holds the largest part of `window` (an earlier one on a tie);
// none when the window lies on none of them.
std::optional<qsizetype> holding(const QList<QRect>& screens, const QRect& window);
} // namespace MainScreen
