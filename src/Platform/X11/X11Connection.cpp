/*
 * Turns xcb requests into blocking calls: a request is sent, its reply awaited and its memory
 * handed to own(). A missing reply becomes an empty, none or zero result. modifierMask() joins the
 * keyboard map from keycodes() with the modifier map from modifierKeys(). Only atoms are cached
 * here, so key lookups follow a changed map at the cost of a round trip. Apart from usable() and
 * hasExtension(), the helpers do not check the connection, so callers do that first.
 */
#include "Platform/X11/X11Connection.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
// xcb allocates replies with malloc, hence free() and not delete. A null reply gives an empty
// pointer.
template <typename T> Reply<T> own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

// The keyboard map as the server reports it.
struct KeyboardMap {
    // The key code that the first row of keysyms belongs to.
    xcb_keycode_t first = 0;
    // The length of a row, that is, the symbols per key code; 0 when the map could not be read.
    int perKeycode = 0;
    // All rows one after another, in key code order.
    QList<xcb_keysym_t> keysyms;
};

KeyboardMap keyboardMap(xcb_connection_t* connection)
{
    KeyboardMap map;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Both ends count: key codes 8 to 255 make 248, which still fits the request's one-byte count.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = own(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, quint8(count)), nullptr));
    if (!reply)
        return map;
    map.first = setup->min_keycode;
    map.perKeycode = reply->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    map.keysyms = QList<xcb_keysym_t>(syms, syms + length);
    return map;
}
} // namespace

xcb_connection_t* X11Connection::qt()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

bool X11Connection::usable(xcb_connection_t* connection)
{
    return connection && xcb_connection_has_error(connection) == 0;
}

xcb_window_t X11Connection::rootWindow(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Takes the first screen; others are not considered.
    return xcb_setup_roots_iterator(setup).data->root;
}

xcb_atom_t X11Connection::atom(xcb_connection_t* connection, const char* name)
{
    static QMutex mutex;
    // The connection is part of the key because atoms are numbered by the server, and two
    // connections may lead to different servers.
    static QHash<std::pair<xcb_connection_t*, QByteArray>, xcb_atom_t> cache;
    const auto key = std::make_pair(connection, QByteArray(name));
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return it.value();
    }
    // The lock is not held during the round trip. Two threads may ask for the same name at once,
    // but they get the same atom, so the second insert changes nothing. The 0 asks the server to
    // create an unknown atom.
    auto reply = own(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name), nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    QMutexLocker lock(&mutex);
    cache.insert(key, reply->atom);
    return reply->atom;
}

std::optional<QByteArray> X11Connection::property(xcb_connection_t* connection, xcb_window_t window,
                                                  xcb_atom_t property)
{
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    // Window properties that name applications are short; 64 KiB covers any honest one.
    auto reply = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384), nullptr));
    // An unset property arrives as a reply of type none, not as an error. One that is set but
    // empty gives an empty array.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::optional<quint32> X11Connection::cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const auto bytes = X11Connection::property(connection, window, property);
    if (!bytes || bytes->size() < 4)
        return std::nullopt;
    quint32 value = 0;
    // Copied because the byte array promises no alignment for a 32-bit read.
    std::memcpy(&value, bytes->constData(), sizeof value);
    return value;
}

bool X11Connection::hasExtension(xcb_connection_t* connection, xcb_extension_t* extension)
{
    if (!usable(connection))
        return false;
    // xcb caches this reply and keeps ownership, so it must not go through own().
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

QList<xcb_keycode_t> X11Connection::keycodes(xcb_connection_t* connection, quint32 keysym)
{
    QList<xcb_keycode_t> found;
    const KeyboardMap map = keyboardMap(connection);
    if (map.perKeycode == 0)
        return found;
    for (qsizetype i = 0; i < map.keysyms.size(); ++i) {
        // The row number gives the key code: with first 8 and 7 symbols per key, index 15 lies in
        // row 2, so code 10.
        const auto code = xcb_keycode_t(map.first + i / map.perKeycode);
        // A key may carry the symbol at several levels but is listed once.
        if (map.keysyms.at(i) == keysym && !found.contains(code))
            found.append(code);
    }
    return found;
}

QList<std::pair<xcb_keycode_t, quint16>> X11Connection::modifierKeys(xcb_connection_t* connection)
{
    QList<std::pair<xcb_keycode_t, quint16>> keys;
    auto reply = own(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply)
        return keys;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int j = 0; j < perModifier; ++j) {
            // The table has eight rows, Shift first and Mod5 last. With 4 slots per row, index 13
            // is in row 3 and gives the bit 1 << 3 = 8, Mod1. Code 0 marks an unused slot.
            const xcb_keycode_t code = codes[modifier * perModifier + j];
            if (code != 0)
                keys.append({code, quint16(1u << modifier)});
        }
    }
    return keys;
}

quint16 X11Connection::modifierMask(xcb_connection_t* connection, quint32 keysym)
{
    const QList<xcb_keycode_t> codes = keycodes(connection, keysym);
    // Rows are searched from Shift upwards, so a symbol bound to several modifiers yields the
    // lowest bit.
    for (const auto& [code, mask] : modifierKeys(connection)) {
        if (codes.contains(code))
            return mask;
    }
    return 0;
}
