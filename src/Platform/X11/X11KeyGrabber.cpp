#include "Platform/X11/X11KeyGrabber.h"

#include "Platform/KeyMapping.h"
#include "Platform/X11/X11Connection.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr quint32 XK_Num_Lock = 0xff7f, XK_Alt_L = 0xffe9, XK_Super_L = 0xffeb;

quint16 xMask(xcb_connection_t* c, Qt::KeyboardModifiers modifiers)
{
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier) {
        const quint16 alt = X11Connection::modifierMask(c, XK_Alt_L);
        // Which bit Alt has depends on the modifier map; Mod1 is the fallback when the lookup
        // finds none. Super below works the same way with Mod4.
        mask |= alt ? alt : quint16(XCB_MOD_MASK_1);
    }
    if (modifiers & Qt::MetaModifier) {
        const quint16 super = X11Connection::modifierMask(c, XK_Super_L);
        mask |= super ? super : quint16(XCB_MOD_MASK_4);
    }
    return mask;
}
} // namespace

X11KeyGrabber::X11KeyGrabber() = default;

X11KeyGrabber::~X11KeyGrabber()
{
    // keys() returns a copy, so release() can erase entries during the loop.
    for (const int handle : m_grabs.keys())
        release(handle);
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

quint16 X11KeyGrabber::lockBits(xcb_connection_t* c) const
{
    const quint16 numLock = X11Connection::modifierMask(c, XK_Num_Lock);
    // Caps Lock has a fixed bit, Num Lock does not. With Num Lock on Mod2 the result is 0x02 |
    // 0x10 = 0x12.
    return quint16(XCB_MOD_MASK_LOCK | (numLock ? numLock : quint16(XCB_MOD_MASK_2)));
}

std::optional<int> X11KeyGrabber::grab(quint32 keyCode, Qt::KeyboardModifiers modifiers, std::function<void()> pressed)
{
    xcb_connection_t* c = X11Connection::qt();
    const auto sym = KeyMapping::keysym(keyCode);
    if (!X11Connection::usable(c) || !sym)
        return std::nullopt;
    Grab grab;
    grab.mask = xMask(c, modifiers);
    grab.pressed = std::move(pressed);
    for (xcb_keycode_t code : X11Connection::keycodes(c, *sym))
        grab.keycodes.append(code);

    const quint16 locks = lockBits(c);
    // The filter must ignore the same bits that the grabs below vary.
    m_locks = locks;
    const quint16 numLock = quint16(locks & ~XCB_MOD_MASK_LOCK);
    const xcb_window_t root = X11Connection::rootWindow(c);
    for (quint8 code : std::as_const(grab.keycodes)) {
        // X matches a grab's modifiers exactly, so a single grab would stop working while Caps
        // Lock or Num Lock is on. Ctrl (0x04) with Num Lock on Mod2 is taken as 0x04, 0x06, 0x14
        // and 0x16.
        for (quint16 variant : {quint16(0), quint16(XCB_MOD_MASK_LOCK), numLock, locks}) {
            const quint16 state = grab.mask | variant;
            xcb_generic_error_t* error = xcb_request_check(
                c, xcb_grab_key_checked(c, 1, root, state, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            if (error) {
                std::free(error); // BadAccess: another client holds this variant
                continue;
            }
            grab.taken.append({code, state});
        }
    }
    // One variant is enough for success; the grab fails only when none could be taken.
    if (grab.taken.isEmpty())
        return std::nullopt;
    if (!m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    const int handle = m_next++;
    m_grabs.insert(handle, std::move(grab));
    return handle;
}

void X11KeyGrabber::release(int handle)
{
    const auto it = m_grabs.constFind(handle);
    if (it == m_grabs.constEnd())
        return;
    // Without a usable connection there is nothing to ungrab, and only the entry is dropped.
    if (xcb_connection_t* c = X11Connection::qt(); X11Connection::usable(c)) {
        const xcb_window_t root = X11Connection::rootWindow(c);
        for (const auto& [code, state] : it->taken)
            xcb_ungrab_key(c, code, root, state);
        // Ungrab requests are buffered; the flush sends them now.
        xcb_flush(c);
    }
    m_grabs.erase(it);
}

bool X11KeyGrabber::isGrabbed(quint8 keycode) const
{
    for (const Grab& grab : m_grabs)
        if (grab.keycodes.contains(keycode))
            return true;
    return false;
}

// The server repeats a held key as a release and a press at the same time (or, for a client that asked for
// detectable repeat, as presses alone). A press of a grabbed combination starts the grab, so its release comes
// to this connection too, wherever the keyboard went meanwhile.
bool X11KeyGrabber::noteRepeat(quint8 type, const xcb_key_press_event_t& key, bool grabbedCombination)
{
    KeyState& state = m_keys[key.detail];
    if (type == XCB_KEY_RELEASE) {
        state.down = false;
        state.releasedAt = key.time;
        return false;
    }
    const bool repeat = state.down || state.releasedAt == key.time;
    state.down = grabbedCombination;
    state.releasedAt.reset();
    return repeat;
}

bool X11KeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (!isGrabbed(key->detail))
        return false;
    const quint16 state = quint16(key->state & 0xff & ~m_locks);
    const auto grab = std::find_if(m_grabs.cbegin(), m_grabs.cend(),
                                   [&](const Grab& g) { return g.keycodes.contains(key->detail) && state == g.mask; });
    const bool repeat = noteRepeat(type, *key, grab != m_grabs.cend());
    // The grab's events come relative to the root, or to one of the application's own windows when that took
    // the keyboard during the grab (the palette it opened): there too they are the hot key's, not Qt's, which
    // would tell a repeat only when the repeat's press has already been read.
    if (grab == m_grabs.cend())
        return false;
    if (type == XCB_KEY_PRESS && !repeat && grab->pressed) {
        const std::function<void()> pressed = grab->pressed; // the callback may release the grab
        pressed();
    }
    return true;
}
