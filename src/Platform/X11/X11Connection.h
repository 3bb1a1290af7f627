#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

#include <xcb/xcb.h>

// Small synchronous helpers over an xcb connection. The desktop services use Qt's own connection, so
// key grabs arrive in Qt's event loop; tests may hand them a connection of their own.
namespace X11Connection {
// Qt's connection; nullptr when the application does not run on X11.
xcb_connection_t* qt();
// False for nullptr and for a connection that failed or broke.
bool usable(xcb_connection_t* connection);
xcb_window_t rootWindow(xcb_connection_t* connection);
// Cached per connection; XCB_ATOM_NONE when the server refuses.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);
// A window property's raw bytes, of any type; none when it is not set.
std::optional<QByteArray> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);
// The first 32-bit value of a WINDOW or CARDINAL property.
std::optional<quint32> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);
bool hasExtension(xcb_connection_t* connection, xcb_extension_t* extension);
// Every key code that produces the key symbol at some level of the current keyboard map.
QList<xcb_keycode_t> keycodes(xcb_connection_t* connection, quint32 keysym);
// The modifier bit (ShiftMask … Mod5Mask) that a key symbol such as Num_Lock is mapped to; 0 when none.
quint16 modifierMask(xcb_connection_t* connection, quint32 keysym);
// Every key code bound to any modifier, with the modifier's bit.
QList<std::pair<xcb_keycode_t, quint16>> modifierKeys(xcb_connection_t* connection);
} // namespace X11Connection
