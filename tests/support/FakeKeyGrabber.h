/*
 * Keeps granted grabs in a map by handle and calls their callbacks on demand, without a keyboard
 * or display.
 */
#pragma once

#include "Platform/KeyGrabber.h"

#include <QMap>

// Grabs held in memory; press() plays a key press of a held grab.
class FakeKeyGrabber final : public KeyGrabber {
public:
    struct Grab {
        quint32 keyCode;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> pressed;
    };

    std::optional<int> grab(quint32 keyCode, Qt::KeyboardModifiers modifiers, std::function<void()> pressed) override
    {
        if (refuse)
            return std::nullopt;
        grabs.insert(next, {keyCode, modifiers, std::move(pressed)});
        // Handles count up from 1 and are not reused after a release; a refused grab consumes
        // none.
        return next++;
    }
    void release(int handle) override { grabs.remove(handle); }

    // Fires the callbacks of all held grabs, whatever their key.
    void press()
    {
        for (const Grab& g : std::as_const(grabs))
            g.pressed();
    }

    QMap<int, Grab> grabs;
    bool refuse = false;
    int next = 1;
};
