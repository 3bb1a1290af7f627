/*
 * Looks for XTEST on the given connection, or on Qt's own, fetched anew at each call.
 */
#include "Platform/X11/X11AccessTrust.h"

#include "Platform/X11/X11Connection.h"

#include <xcb/xtest.h>

X11AccessTrust::X11AccessTrust(xcb_connection_t* connection) : m_connection(connection) {}

bool X11AccessTrust::isTrusted()
{
    return X11Connection::hasExtension(m_connection ? m_connection : X11Connection::qt(), &xcb_test_id);
}
