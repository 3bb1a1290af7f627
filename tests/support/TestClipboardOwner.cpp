/*
 * Plays the owner's side of the X11 selection protocol. start() connects, takes CLIPBOARD and,
 * unless silent, launches a thread that runs serve(). That loop passes selection requests to
 * answer(), which writes the data to a property of the requestor's window and then notifies it.
 * For incremental offers answer() only announces the transfer, and sendNextChunk() delivers a
 * piece each time the requestor deletes the property. The test thread shares the request list,
 * under a lock, and the atomic counter and stop flag.
 */
#include "TestClipboardOwner.h"

#include <QMutexLocker>

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>

namespace {
// Creates the atom if the server does not know it yet; a failed request gives XCB_NONE.
xcb_atom_t intern(xcb_connection_t* c, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(utf8.size()), utf8.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

QString atomName(xcb_connection_t* c, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    if (!reply)
        return {};
    // The name in the reply is not null-terminated, so its length must be passed along.
    const QString name = QString::fromUtf8(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}
} // namespace

TestClipboardOwner::TestClipboardOwner(QList<Offer> offers, Mode mode) : m_offers(std::move(offers)), m_mode(mode) {}

TestClipboardOwner::~TestClipboardOwner()
{
    // The thread uses the connection, so it is stopped and joined before the disconnect, which
    // also ends the ownership.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_connection)
        xcb_disconnect(m_connection);
}

void TestClipboardOwner::setDelays(int targetsMs, int dataMs)
{
    m_targetsDelayMs = targetsMs;
    m_dataDelayMs = dataMs;
}

bool TestClipboardOwner::start()
{
    // xcb_connect() does not return null on failure; the error has to be asked for, and the
    // connection still needs the destructor's disconnect.
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return false;
    xcb_connection_t* c = m_connection;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    m_window = xcb_generate_id(c);
    // The window is never mapped; it exists because a selection must belong to one.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    m_clipboard = intern(c, QStringLiteral("CLIPBOARD"));
    m_targets = intern(c, QStringLiteral("TARGETS"));
    m_incr = intern(c, QStringLiteral("INCR"));
    // Kept in the order of m_offers: answer() and sendNextChunk() use one index for both lists.
    for (const Offer& offer : m_offers)
        m_offerAtoms.append(intern(c, offer.target));
    const bool owns = takeOwnership();
    // In silent mode nobody reads the requests, so a client waits until its own timeout.
    if (owns && m_mode == Mode::answers)
        m_thread = std::thread([this] { serve(); });
    return owns;
}

bool TestClipboardOwner::retake()
{
    return m_connection && takeOwnership();
}

bool TestClipboardOwner::takeOwnership()
{
    xcb_connection_t* c = m_connection;
    // The request itself reports nothing back, so the owner is read afterwards to see whether it
    // took effect. Waiting for that reply also sends out the buffered request.
    xcb_set_selection_owner(c, m_window, m_clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_clipboard), nullptr);
    const bool owns = owner && owner->owner == m_window;
    std::free(owner);
    return owns;
}

// Sleeps in short slices so that the destructor need not sit out a long delay.
void TestClipboardOwner::pause(int ms) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stop && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

QStringList TestClipboardOwner::requestedTargets() const
{
    const QMutexLocker lock(&m_lock);
    return m_requested;
}

void TestClipboardOwner::serve()
{
    while (!m_stop) {
        // The timeout bounds how long an idle thread takes to notice m_stop.
        pollfd pfd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&pfd, 1, 20);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // The mask drops the top bit, which marks events sent by another client.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(event);
            else if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
                sendNextChunk(event);
            std::free(event);
        }
    }
}

void TestClipboardOwner::answer(const void* raw)
{
    const auto* request = static_cast<const xcb_selection_request_event_t*>(raw);
    xcb_connection_t* c = m_connection;
    {
        // Recorded before the delay, so a test can see a request whose answer is still pending.
        const QMutexLocker lock(&m_lock);
        m_requested.append(atomName(c, request->target));
    }
    // The property starts as zero, XCB_NONE, which tells the requestor it was refused. It stays so
    // for a target that is not on offer.
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    pause(request->target == m_targets ? m_targetsDelayMs : m_dataDelayMs);
    if (request->target == m_targets) {
        QList<xcb_atom_t> list = {m_targets};
        list.append(m_offerAtoms);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, XCB_ATOM_ATOM, 32,
                            uint32_t(list.size()), list.constData());
        notify.property = request->property;
    } else if (const qsizetype i = m_offerAtoms.indexOf(request->target); i >= 0) {
        const Offer& offer = m_offers[i];
        if (offer.chunkBytes > 0) {
            // The requestor's deletion of each property value asks for the next chunk.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // Property changes on the requestor's window reach this connection only once it
            // selects them. Event masks are kept per client, so the requestor's own is untouched.
            xcb_change_window_attributes(c, request->requestor, XCB_CW_EVENT_MASK, &events);
            // Only the announcement uses this number; the chunks always follow the real bytes, so
            // a test can declare a false size.
            const auto declared = uint32_t(offer.declaredBytes >= 0 ? offer.declaredBytes : offer.bytes.size());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, m_incr, 32, 1,
                                &declared);
            m_transfers.append({request->requestor, request->property, i, 0});
        } else {
            // The length counts items, not bytes: 8 bytes in format 32 are 2 items.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property, request->target,
                                uint8_t(offer.format), uint32_t(offer.bytes.size() / (offer.format / 8)),
                                offer.bytes.constData());
        }
        notify.property = request->property;
    }
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

void TestClipboardOwner::sendNextChunk(const void* raw)
{
    const auto* event = static_cast<const xcb_property_notify_event_t*>(raw);
    // Writing a chunk raises a change event as well; only a deletion means the requestor is ready
    // for more.
    if (event->state != XCB_PROPERTY_DELETE)
        return;
    for (qsizetype t = 0; t < m_transfers.size(); ++t) {
        Transfer& transfer = m_transfers[t];
        if (transfer.requestor != event->window || transfer.property != event->atom)
            continue;
        const Offer& offer = m_offers[transfer.offer];
        // With 10 bytes and chunks of 4, the deletions bring 4, 4, 2 and then 0 bytes; the empty
        // chunk marks the end of the transfer.
        const QByteArray chunk = offer.bytes.mid(transfer.sent, offer.chunkBytes);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
                            m_offerAtoms[transfer.offer], 8, uint32_t(chunk.size()), chunk.constData());
        xcb_flush(m_connection);
        transfer.sent += chunk.size();
        // Removing the entry invalidates the transfer reference, so nothing may use it before the
        // return.
        if (chunk.isEmpty())
            m_transfers.removeAt(t);
        else
            ++m_chunksSent;
        return;
    }
}
