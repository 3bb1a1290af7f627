#pragma once

#include <QList>

// One synthetic key event, named by the original platform's virtual key code (see KeyMapping).
struct KeyEvent {
    quint32 keyCode = 0;
    bool down = false;
    bool operator==(const KeyEvent&) const = default;
};

// Types keys into whatever window has the keyboard focus. Nothing here waits: whoever posts a combination
// spaces its events out on its own timers.
class KeyInjector {
public:
    virtual ~KeyInjector() = default;
    // Readies a combination: false, with nothing posted, when any of its events cannot be made. Otherwise
    // releases every modifier key still held down, so that a held Shift or Alt does not join the combination.
    virtual bool prepare(const QList<KeyEvent>& events) = 0;
    // Posts one event at once; false when it cannot be made.
    virtual bool post(const KeyEvent& event) = 0;
};
