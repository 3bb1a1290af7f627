#include "Platform/X11/X11SelectionReader.h"

#include "Platform/X11/X11Session.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

bool isEvent(const xcb_generic_event_t* e, uint8_t type)
{
    return (e->response_type & 0x7f) == type;
}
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
    const Result answer = readProperty(m_maxBytes);
    if (answer.status == Status::ok && answer.type == m_incr) {
        // The INCR value is the owner's lower bound for the whole transfer.
        quint32 declared = 0;
        if (answer.bytes.size() >= 4)
            std::memcpy(&declared, answer.bytes.constData(), sizeof declared);
        if (qsizetype(declared) > m_maxBytes)
            return {Status::tooLarge, XCB_NONE, {}};
        xcb_delete_property(m_session.connection(), m_session.window(), m_property);
        return readIncremental(answerMs, overall);
    }
    if (answer.status == Status::ok && answer.type == XCB_NONE)
        return {Status::refused, XCB_NONE, {}};
    return answer;
}

X11SelectionReader::Result X11SelectionReader::readProperty(qsizetype limit)
{
    xcb_connection_t* c = m_session.connection();
    const xcb_window_t window = m_session.window();
    // One word first: the type and the size, without moving the bytes (and the INCR value whole).
    const PropertyReply head(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr),
        &std::free);
    if (!head)
        return {};
    const auto value = [](const xcb_get_property_reply_t* reply) {
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
    };
    // Left in place: deleting it would ask the owner for the first chunk.
    if (head->type == m_incr)
        return {Status::ok, head->type, value(head.get())};
    if (qsizetype(xcb_get_property_value_length(head.get())) + qsizetype(head->bytes_after) > limit) {
        xcb_delete_property(c, window, m_property);
        return {Status::tooLarge, XCB_NONE, {}};
    }
    if (head->bytes_after == 0) {
        xcb_delete_property(c, window, m_property);
        return {Status::ok, head->type, value(head.get())};
    }
    const uint32_t words = uint32_t((xcb_get_property_value_length(head.get()) + head->bytes_after + 3) / 4);
    const PropertyReply reply(
        xcb_get_property_reply(c, xcb_get_property(c, 1, window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
                               nullptr),
        &std::free);
    if (!reply || reply->bytes_after > 0)
        return {};
    return {Status::ok, reply->type, value(reply.get())};
}

X11SelectionReader::Result X11SelectionReader::readIncremental(int answerMs, const QDeadlineTimer& overall)
{
    // Deleting the INCR property (done by the caller) asks the owner for the first chunk; each later
    // chunk follows the deletion of the one before, and an empty chunk ends the transfer.
    Result result;
    const xcb_window_t window = m_session.window();
    const xcb_atom_t property = m_property;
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
        // Each chunk is checked against what is left of the limit before its bytes travel.
        const Result chunk = readProperty(m_maxBytes - result.bytes.size());
        if (chunk.status != Status::ok) {
            result.bytes.clear();
            result.status = chunk.status;
            return result;
        }
        if (chunk.bytes.isEmpty()) {
            result.status = Status::ok;
            return result;
        }
        result.type = chunk.type;
        result.bytes.append(chunk.bytes);
    }
}
