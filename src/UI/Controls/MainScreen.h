#pragma once

#include <QRect>

#include <optional>

namespace MainScreen {
// The available area of the primary screen, else of the first screen; none with no screen at all.
std::optional<QRect> visibleFrame();
} // namespace MainScreen
