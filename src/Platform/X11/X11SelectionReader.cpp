#include "Platform/X11/X11SelectionReader.h"

#include "Platform/X11/X11Session.h"

#include <cstdlib>
#include <memory>

namespace {
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

bool isEvent(const xcb_generic_event_t* e, uint8_t type) { return (e->response_type & 0x7f) == type; }
} // namespace

X11SelectionReader::X11SelectionReader(X11Session& session, qsizetype maxBytes)
    : m_session(session), m_maxBytes(maxBytes)
{
    const QList<xcb_atom_t> atoms = m_session.atoms({QStringLiteral("_TOVANELLE_SELECTION"), QStringLiteral("INCR")});
    m_property = atoms.value(0);
    m_incr = atoms.value(1);
}

QDeadlineTimer X11SelectionReader::stepDeadline(int answerMs, const QDeadlineTimer& overall) const
{
    const QDeadlineTimer step(answerMs);
    return step < overall ? step : overall;
}

X11SelectionReader::Result X11SelectionReader::convert(xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time,
                                                       int answerMs, const QDeadlineTimer& overall)
{
    Result result;
    if (!m_session.isValid() || m_property == XCB_NONE || target == XCB_NONE)
        return result;
    xcb_connection_t* c = m_session.connection();
    const xcb_window_t window = m_session.window();
    // A late answer to an earlier request must not pass for this one.
    xcb_delete_property(c, window, m_property);
    xcb_convert_selection(c, window, selection, target, m_property, time);
    const X11Event notify = m_session.waitFor(
        [window, selection, target](const xcb_generic_event_t* e) {
            if (!isEvent(e, XCB_SELECTION_NOTIFY))
                return false;
            const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            return n->requestor == window && n->selection == selection && n->target == target;
        },
        stepDeadline(answerMs, overall));
    if (!notify) {
        result.status = Status::timedOut;
        return result;
    }
    if (reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE) {
        result.status = Status::refused;
        return result;
    }
    const uint32_t words = uint32_t(qMin<qsizetype>(m_maxBytes / 4 + 1, UINT32_MAX / 4));
    const PropertyReply reply(
        xcb_get_property_reply(c, xcb_get_property(c, 1, window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
                               nullptr),
        &std::free);
    if (!reply || reply->bytes_after > 0)
        return result;
    if (reply->type == m_incr)
        return readIncremental(answerMs, overall);
    if (reply->type == XCB_NONE) {
        result.status = Status::refused;
        return result;
    }
    result.status = Status::ok;
    result.type = reply->type;
    result.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                              xcb_get_property_value_length(reply.get()));
    return result;
}

X11SelectionReader::Result X11SelectionReader::readIncremental(int answerMs, const QDeadlineTimer& overall)
{
    // Deleting the INCR property (done by the first read) asks the owner for the first chunk; each later
    // chunk follows the deletion of the one before, and an empty chunk ends the transfer.
    Result result;
    xcb_connection_t* c = m_session.connection();
    const xcb_window_t window = m_session.window();
    const xcb_atom_t property = m_property;
    const uint32_t words = uint32_t(qMin<qsizetype>(m_maxBytes / 4 + 1, UINT32_MAX / 4));
    for (;;) {
        const X11Event event = m_session.waitFor(
            [window, property](const xcb_generic_event_t* e) {
                if (!isEvent(e, XCB_PROPERTY_NOTIFY))
                    return false;
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                return p->window == window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
            },
            stepDeadline(answerMs, overall));
        if (!event) {
            result.status = Status::timedOut;
            return result;
        }
        const PropertyReply chunk(
            xcb_get_property_reply(c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
                                   nullptr),
            &std::free);
        if (!chunk || chunk->bytes_after > 0)
            return result;
        const int length = xcb_get_property_value_length(chunk.get());
        if (length == 0) {
            result.status = Status::ok;
            return result;
        }
        if (result.bytes.size() + length > m_maxBytes) {
            result.bytes.clear();
            return result;
        }
        result.type = chunk->type;
        result.bytes.append(static_cast<const char*>(xcb_get_property_value(chunk.get())), length);
    }
}
