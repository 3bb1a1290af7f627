#pragma once

#include "Platform/KeyInjector.h"

struct xcb_connection_t;

// Synthetic keys through XTEST, as if typed on the keyboard.
class X11KeyInjector final : public KeyInjector {
public:
    // connection: nullptr means Qt's own connection.
    explicit X11KeyInjector(xcb_connection_t* connection = nullptr);
    bool post(const QList<KeyEvent>& events, int pauseMs) override;

private:
    xcb_connection_t* m_connection;
};
