#pragma once

#include "Platform/AccessTrust.h"

struct xcb_connection_t;

// Trusted when a display is open and it offers XTEST, through which synthetic keys are posted.
class X11AccessTrust final : public AccessTrust {
public:
    // connection: nullptr means Qt's own connection.
    explicit X11AccessTrust(xcb_connection_t* connection = nullptr);
    bool isTrusted() override;

private:
    xcb_connection_t* m_connection;
};
