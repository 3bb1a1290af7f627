#pragma once

#include "Platform/KeyInjector.h"

#include <functional>

// Records what would have been typed; onPost runs at the moment of posting (what the target would see).
class FakeKeyInjector final : public KeyInjector {
public:
    bool post(const QList<KeyEvent>& events, int pauseMs) override
    {
        if (fails)
            return false;
        posts.append(events);
        pauses.append(pauseMs);
        if (onPost)
            onPost();
        return true;
    }

    QList<QList<KeyEvent>> posts;
    QList<int> pauses;
    bool fails = false;
    std::function<void()> onPost;
};
