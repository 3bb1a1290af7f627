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
// The virtual key code of the main-row digit key 1 to 9 that an X key code names, whatever the layout
// makes it type; none for any other key. X key codes are the kernel's (evdev) codes plus 8, the same on
// every X server here, so the physical key is known without asking the keyboard map.
std::optional<quint32> digitRowKeyCode(quint32 xKeyCode);
// Whether a key event's native modifier state (QKeyEvent::nativeModifiers) holds Caps Lock, which is no
// Qt modifier.
bool capsLockOn(quint32 nativeModifiers);
// Bits without a counterpart (such as Caps Lock) are dropped.
Qt::KeyboardModifiers modifiers(quint32 carbonMask);
} // namespace KeyMapping
