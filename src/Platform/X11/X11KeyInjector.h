#pragma once

#include "Platform/KeyInjector.h"

#include <QHash>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// Synthetic keys through XTEST, as if typed on the keyboard.
class X11KeyInjector final : public KeyInjector {
public:
    // connection: nullptr means Qt's own connection.
    explicit X11KeyInjector(xcb_connection_t* connection = nullptr);
    bool prepare(const QList<KeyEvent>& events) override;
    bool post(const KeyEvent& event) override;

private:
    xcb_connection_t* connection() const;
    // The X key code of a virtual key code, looked up on the server's keyboard map.
    std::optional<std::uint8_t> keycode(xcb_connection_t* c, quint32 keyCode) const;

    xcb_connection_t* m_connection;
    // The codes of the combination last prepared, so that its events need no lookup each.
    QHash<quint32, std::uint8_t> m_prepared;
};
