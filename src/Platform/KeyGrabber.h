#pragma once

#include <Qt>

#include <functional>
#include <optional>

// System-wide key combinations: while grabbed, a press goes to the callback and to no other application.
class KeyGrabber {
public:
    virtual ~KeyGrabber() = default;
    // keyCode: a virtual key code (see KeyMapping). `pressed` runs on the main thread once per press: a key
    // held until the server repeats it is one press until it is released.
    // Returns a handle for release(); none when the combination could not be taken at all.
    virtual std::optional<int> grab(quint32 keyCode, Qt::KeyboardModifiers modifiers,
                                    std::function<void()> pressed) = 0;
    virtual void release(int handle) = 0;
};
