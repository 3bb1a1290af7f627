#pragma once

#include <QList>

// One synthetic key event, named by the original platform's virtual key code (see KeyMapping).
struct KeyEvent {
    quint32 keyCode = 0;
    bool down = false;
    bool operator==(const KeyEvent&) const = default;
};

// Types keys into whatever window has the keyboard focus.
class KeyInjector {
public:
    virtual ~KeyInjector() = default;
    // Releases every modifier key still held down (so a held Shift or Alt does not join the combination),
    // then posts the events in order, pausing pauseMs after each. False, with nothing posted, when any
    // event cannot be made.
    virtual bool post(const QList<KeyEvent>& events, int pauseMs) = 0;
};
