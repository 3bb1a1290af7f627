#include "Platform/X11/X11KeyInjector.h"

#include "Platform/KeyMapping.h"
#include "Platform/X11/X11Connection.h"

#include <cstdlib>
#include <memory>

#include <xcb/xtest.h>

X11KeyInjector::X11KeyInjector(xcb_connection_t* connection) : m_connection(connection) {}

xcb_connection_t* X11KeyInjector::connection() const
{
    return m_connection ? m_connection : X11Connection::qt();
}

std::optional<std::uint8_t> X11KeyInjector::keycode(xcb_connection_t* c, quint32 keyCode) const
{
    const auto sym = KeyMapping::keysym(keyCode);
    const QList<xcb_keycode_t> found = sym ? X11Connection::keycodes(c, *sym) : QList<xcb_keycode_t>();
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

bool X11KeyInjector::prepare(const QList<KeyEvent>& events)
{
    m_prepared.clear();
    xcb_connection_t* c = connection();
    if (!X11Connection::hasExtension(c, &xcb_test_id))
        return false;
    QHash<quint32, std::uint8_t> codes;
    for (const KeyEvent& event : events) {
        if (codes.contains(event.keyCode))
            continue;
        const auto code = keycode(c, event.keyCode);
        if (!code)
            return false;
        codes.insert(event.keyCode, *code);
    }

    // A modifier the user still holds (Shift of the hot key, Alt of Option-Return) would join the
    // combination: release it for the target. It stays released until pressed again.
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr), &std::free);
    if (keymap) {
        for (const auto& [code, mask] : X11Connection::modifierKeys(c)) {
            if (mask == XCB_MOD_MASK_LOCK)
                continue; // Caps Lock toggles on press; its key is not held for a combination
            if (keymap->keys[code / 8] & (1u << (code % 8)))
                xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        }
        xcb_flush(c);
    }
    m_prepared = std::move(codes);
    return true;
}

bool X11KeyInjector::post(const KeyEvent& event)
{
    xcb_connection_t* c = connection();
    if (!X11Connection::hasExtension(c, &xcb_test_id))
        return false;
    auto code =
        m_prepared.contains(event.keyCode) ? std::optional(m_prepared.value(event.keyCode)) : keycode(c, event.keyCode);
    if (!code)
        return false;
    xcb_test_fake_input(c, event.down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0,
                        0);
    xcb_flush(c);
    return true;
}
