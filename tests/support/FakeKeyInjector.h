#pragma once

#include "Platform/KeyInjector.h"

#include <functional>

// Records what would have been typed, one list per combination prepared; onPost runs when V goes down (where
// the target pastes: what it would see then).
class FakeKeyInjector final : public KeyInjector {
public:
    bool prepare(const QList<KeyEvent>&) override
    {
        if (fails)
            return false;
        posts.append(QList<KeyEvent>());
        return true;
    }
    bool post(const KeyEvent& event) override
    {
        if (posts.isEmpty())
            posts.append(QList<KeyEvent>()); // a key posted on its own, outside a combination
        posts.last().append(event);
        if (event == KeyEvent{9, true} && onPost)
            onPost();
        return true;
    }

    QList<QList<KeyEvent>> posts;
    bool fails = false;
    std::function<void()> onPost;
};
