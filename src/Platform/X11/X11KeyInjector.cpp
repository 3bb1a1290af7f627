#include "Platform/X11/X11KeyInjector.h"

#include "Platform/KeyMapping.h"
#include "Platform/X11/X11Connection.h"

#include <QThread>

#include <cstdlib>
#include <memory>

#include <xcb/xtest.h>

X11KeyInjector::X11KeyInjector(xcb_connection_t* connection) : m_connection(connection) {}

bool X11KeyInjector::post(const QList<KeyEvent>& events, int pauseMs)
{
    xcb_connection_t* c = m_connection ? m_connection : X11Connection::qt();
    if (!X11Connection::hasExtension(c, &xcb_test_id))
        return false;
    QList<xcb_keycode_t> codes;
    for (const KeyEvent& event : events) {
        const auto sym = KeyMapping::keysym(event.keyCode);
        const QList<xcb_keycode_t> found = sym ? X11Connection::keycodes(c, *sym) : QList<xcb_keycode_t>();
        if (found.isEmpty())
            return false;
        codes.append(found.first());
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
    }
    for (qsizetype i = 0; i < events.size(); ++i) {
        xcb_test_fake_input(c, events.at(i).down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes.at(i), XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(c);
        QThread::usleep(qulonglong(pauseMs) * 1000);
    }
    return true;
}
