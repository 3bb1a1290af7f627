#include "support/FocusWatch.h"

#include <xcb/xcb.h>

#include <cstdlib>

FocusWatch::FocusWatch(const QList<quint64>& windows) : m_connection(xcb_connect(nullptr, nullptr))
{
    if (!usable())
        return;
    const uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (const quint64 window : windows)
        xcb_change_window_attributes(m_connection, xcb_window_t(window), XCB_CW_EVENT_MASK, &mask);
    // A round trip: the selections are in place before anything the caller does next.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

FocusWatch::~FocusWatch()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool FocusWatch::usable() const
{
    return m_connection && !xcb_connection_has_error(m_connection);
}

QList<FocusWatch::Event> FocusWatch::events()
{
    if (!usable())
        return m_events;
    // Whatever the server has made by now, not only what already reached the socket.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        switch (event->response_type & 0x7f) {
        case XCB_FOCUS_IN: {
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            // The pointer's window learns of a focus on the root; that is no focus of its own.
            if (focus->detail != XCB_NOTIFY_DETAIL_POINTER && focus->detail != XCB_NOTIFY_DETAIL_POINTER_ROOT &&
                focus->detail != XCB_NOTIFY_DETAIL_NONE)
                m_events.append({Event::FocusIn, focus->event});
            break;
        }
        case XCB_UNMAP_NOTIFY:
            m_events.append({Event::Unmap, reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window});
            break;
        default:
            break;
        }
        std::free(event);
    }
    return m_events;
}
