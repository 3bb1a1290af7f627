#pragma once

#include <Qt>

#include <optional>

// The original platform's virtual key codes and modifier masks, in the words of this desktop. Modifiers
// follow Qt's cross-platform rule: Command is Ctrl, Control is Meta (Super), Option is Alt.
namespace KeyMapping {
// Carbon modifier bits.
inline constexpr quint32 commandKey = 0x100;
inline constexpr quint32 shiftKey = 0x200;
inline constexpr quint32 optionKey = 0x800;
inline constexpr quint32 controlKey = 0x1000;

// The X key symbol of a virtual key code (the letters, the digits and the modifier keys); none when
// the code has no counterpart here.
std::optional<quint32> keysym(quint32 virtualKeyCode);
// Bits without a counterpart (such as Caps Lock) are dropped.
Qt::KeyboardModifiers modifiers(quint32 carbonMask);
} // namespace KeyMapping
