#pragma once

#include "Platform/KeyGrabber.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>

struct xcb_connection_t;
struct xcb_key_press_event_t;

// Passive key grabs on the root window, one for the combination and one for each state of Num Lock and
// Caps Lock; the presses arrive through Qt's native event filter. A grab another client already holds
// (BadAccess) is skipped. A held key that the server repeats is one press until it is released.
class X11KeyGrabber final : public KeyGrabber, public QAbstractNativeEventFilter {
public:
    X11KeyGrabber();
    ~X11KeyGrabber() override;

    std::optional<int> grab(quint32 keyCode, Qt::KeyboardModifiers modifiers, std::function<void()> pressed) override;
    void release(int handle) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        QList<quint8> keycodes;
        quint16 mask = 0;                        // X modifier state, lock bits left out
        QList<std::pair<quint8, quint16>> taken; // (keycode, state) pairs grabbed
        std::function<void()> pressed;
    };
    // What the server has said of one grabbed key, on any of this connection's windows.
    struct KeyState {
        bool down = false; // pressed with a grabbed combination, not released since
        std::optional<quint32> releasedAt;
    };
    quint16 lockBits(xcb_connection_t* c) const;
    bool isGrabbed(quint8 keycode) const;
    // Notes the event; true for a press that is the server repeating a held key.
    bool noteRepeat(quint8 type, const xcb_key_press_event_t& key, bool grabbedCombination);

    QHash<int, Grab> m_grabs;
    QHash<quint8, KeyState> m_keys;
    quint16 m_locks = 0x12; // Caps Lock and Num Lock (Mod2) until a grab reads the keyboard map
    int m_next = 1;
    bool m_filterInstalled = false;
};
