/*
 * Runs one xcb connection with a small window of its own: it interns and names atoms, asks the
 * server for its time and sorts incoming events. Atom lookups in either direction feed the same
 * pair of caches. Events come off a single queue, where waitFor() keeps the first match and passes
 * earlier ones to the handler, and dispatchPending() passes on all that are queued. If connecting
 * fails, the connection pointer stays null and later calls return empty results.
 */
#include "Platform/X11/X11Session.h"

#include <poll.h>

namespace {
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes over a reply that xcb allocated with malloc, so it has to go back through free(). A null
// reply is fine: it becomes an empty pointer that callers test.
template <typename Reply> ReplyPtr<Reply> own(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}
} // namespace

X11Session::X11Session()
{
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() reports failure through the connection's error state, not by returning null,
    // and even a failed connection has to be disconnected to release it.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    m_window = xcb_generate_id(m_connection);
    // serverTime() waits for a PropertyNotify on this window. Without this mask the server would
    // not send it and the wait would run to its deadline.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    m_timeAtom = atom(QStringLiteral("_TOVANELLE_TIME"));
}

X11Session::~X11Session()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11Session::isValid() const
{
    return m_connection && !xcb_connection_has_error(m_connection);
}

int X11Session::fileDescriptor() const
{
    return m_connection ? xcb_get_file_descriptor(m_connection) : -1;
}

qsizetype X11Session::maximumRequestBytes() const
{
    // The server counts request length in units of four bytes: 65535 units make 262140 bytes.
    return m_connection ? qsizetype(xcb_get_maximum_request_length(m_connection)) * 4 : 0;
}

xcb_atom_t X11Session::atom(const QString& name)
{
    return atoms({name}).value(0, XCB_NONE);
}

// Sends all requests first and collects the replies afterwards, so ten uncached names cost one
// wait instead of ten. Results keep the positions of the names, with XCB_NONE wherever no answer
// came.
QList<xcb_atom_t> X11Session::atoms(const QStringList& names)
{
    QList<xcb_atom_t> out(names.size(), XCB_NONE);
    if (!isValid())
        return out;
    QList<std::pair<qsizetype, xcb_intern_atom_cookie_t>> asked;
    QList<QByteArray> utf8(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto known = m_atoms.constFind(names[i]);
        if (known != m_atoms.constEnd()) {
            out[i] = known.value();
            continue;
        }
        utf8[i] = names[i].toUtf8();
        // The 0 means "not only if it exists": the server creates an atom that nobody has interned
        // yet.
        asked.append({i, xcb_intern_atom(m_connection, 0, uint16_t(utf8[i].size()), utf8[i].constData())});
    }
    for (const auto& [i, cookie] : asked) {
        const auto reply = own(xcb_intern_atom_reply(m_connection, cookie, nullptr));
        // A failed lookup is not cached, so the next call asks again.
        if (!reply)
            continue;
        out[i] = reply->atom;
        m_atoms.insert(names[i], reply->atom);
        m_names.insert(reply->atom, names[i]);
    }
    return out;
}

QStringList X11Session::atomNames(const QList<xcb_atom_t>& atomList)
{
    QStringList out(atomList.size());
    if (!isValid())
        return out;
    QList<std::pair<qsizetype, xcb_get_atom_name_cookie_t>> asked;
    for (qsizetype i = 0; i < atomList.size(); ++i) {
        const auto known = m_names.constFind(atomList[i]);
        if (known != m_names.constEnd())
            out[i] = known.value();
        else if (atomList[i] != XCB_NONE)
            asked.append({i, xcb_get_atom_name(m_connection, atomList[i])});
    }
    for (const auto& [i, cookie] : asked) {
        const auto reply = own(xcb_get_atom_name_reply(m_connection, cookie, nullptr));
        if (!reply)
            continue;
        const QString name =
            QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
        out[i] = name;
        m_atoms.insert(name, atomList[i]);
        m_names.insert(atomList[i], name);
    }
    return out;
}

std::optional<xcb_timestamp_t> X11Session::serverTime(const QDeadlineTimer& deadline)
{
    if (!isValid())
        return std::nullopt;
    // Appending nothing to a property of our own makes the server report the time in a PropertyNotify.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_timeAtom, XCB_ATOM_STRING, 8, 0, nullptr);
    flush();
    const xcb_window_t window = m_window;
    const xcb_atom_t timeAtom = m_timeAtom;
    const X11Event event = waitFor(
        [window, timeAtom](const xcb_generic_event_t* e) {
            // The high bit marks events that another client sent with SendEvent; masking it off
            // leaves the plain event type.
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            return p->window == window && p->atom == timeAtom;
        },
        deadline);
    if (!event)
        return std::nullopt;
    return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
}

X11Event X11Session::waitFor(const EventMatch& match, const QDeadlineTimer& deadline)
{
    if (!isValid())
        return {};
    flush();
    for (;;) {
        // The queue is emptied before sleeping, because xcb may have read events from the socket
        // already while fetching a reply, and poll() would not wake for those. It also means that
        // an expired deadline still finds an event that has arrived.
        X11Event event(xcb_poll_for_event(m_connection));
        if (event) {
            if (match(event.get()))
                return event;
            dispatch(event.get());
            continue;
        }
        // No event can mean an empty queue or a broken connection; without this check a broken one
        // would keep the loop turning until the deadline.
        if (xcb_connection_has_error(m_connection))
            return {};
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0)
            return {};
        pollfd pfd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&pfd, 1, remaining < 0 ? 1000 : int(remaining));
    }
}

void X11Session::dispatchPending()
{
    if (!isValid())
        return;
    while (X11Event event{xcb_poll_for_event(m_connection)})
        dispatch(event.get());
}

void X11Session::flush()
{
    if (m_connection)
        xcb_flush(m_connection);
}

void X11Session::dispatch(const xcb_generic_event_t* event)
{
    // The handler only borrows the event, which the caller frees right after this returns.
    if (m_handler)
        m_handler(event);
}
