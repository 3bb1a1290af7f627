#include "Platform/X11/X11SelectionOwner.h"

#include "Platform/X11/X11Session.h"
#include "Platform/X11/X11TargetMap.h"

namespace {
// A requestor that stops taking chunks is given up after this long.
constexpr int kTransferIdleMs = 10000;
constexpr qsizetype kLargestChunk = 1 << 20;
} // namespace

X11SelectionOwner::X11SelectionOwner(X11Session& session, xcb_atom_t selection)
    : m_session(session), m_selection(selection)
{
    const QList<xcb_atom_t> atoms =
        m_session.atoms({QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP"), QStringLiteral("INCR")});
    m_targetsAtom = atoms.value(0);
    m_timestampAtom = atoms.value(1);
    m_incrAtom = atoms.value(2);
    // Leave room for the request's own header.
    m_chunkBytes = qMin(kLargestChunk, m_session.maximumRequestBytes() - 1024);
}

void X11SelectionOwner::setContents(const QList<std::pair<QString, QByteArray>>& items, xcb_timestamp_t time)
{
    m_order.clear();
    m_served.clear();
    QStringList targets;
    QList<Served> served;
    for (const auto& [type, bytes] : items) {
        for (const QString& target : X11TargetMap::targetsFor(type)) {
            if (targets.contains(target) || X11TargetMap::isPseudoTarget(target))
                continue;
            Served s;
            s.bytes = X11TargetMap::servedBytes(type, target, bytes);
            s.format = uint8_t(s.bytes.size() % 2 == 0 ? X11TargetMap::servedFormat(target) : 8);
            targets.append(target);
            served.append(s);
        }
    }
    const QList<xcb_atom_t> atoms = m_session.atoms(targets);
    for (qsizetype i = 0; i < atoms.size(); ++i) {
        if (atoms[i] == XCB_NONE)
            continue;
        served[i].type = atoms[i];
        m_order.append(atoms[i]);
        m_served.insert(atoms[i], served[i]);
    }
    m_time = time;
}

void X11SelectionOwner::handleEvent(const xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_SELECTION_REQUEST) {
        answer(reinterpret_cast<const xcb_selection_request_event_t*>(event));
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (p->state == XCB_PROPERTY_DELETE)
            continueTransfer(p->window, p->atom);
    }
    dropExpiredTransfers();
}

void X11SelectionOwner::answer(const xcb_selection_request_event_t* request)
{
    xcb_connection_t* c = m_session.connection();
    // Obsolete requestors name no property and expect the target's name to be used.
    const xcb_atom_t property = request->property == XCB_NONE ? request->target : request->property;
    bool served = false;
    if (m_active && request->selection == m_selection) {
        if (request->target == m_targetsAtom) {
            QList<xcb_atom_t> list = {m_targetsAtom, m_timestampAtom};
            list.append(m_order);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(list.size()), list.constData());
            served = true;
        } else if (request->target == m_timestampAtom) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                &m_time);
            served = true;
        } else if (const auto it = m_served.constFind(request->target); it != m_served.constEnd()) {
            served = serve(request->requestor, property, it.value());
        }
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request->time;
    notify.requestor = request->requestor;
    notify.selection = request->selection;
    notify.target = request->target;
    notify.property = served ? property : XCB_NONE;
    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    m_session.flush();
}

bool X11SelectionOwner::serve(xcb_window_t requestor, xcb_atom_t property, const Served& served)
{
    xcb_connection_t* c = m_session.connection();
    const qsizetype unit = served.format / 8;
    if (served.bytes.size() <= m_chunkBytes) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, served.type, served.format,
                            uint32_t(served.bytes.size() / unit), served.bytes.constData());
        return true;
    }
    // Too large for one request: announce the size, then hand over a chunk each time the requestor
    // deletes the property.
    m_transfers.removeIf([&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    watchRequestor(requestor, true);
    const uint32_t size = uint32_t(qMin<qsizetype>(served.bytes.size(), UINT32_MAX));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, m_incrAtom, 32, 1, &size);
    m_transfers.append({requestor, property, served, 0, QDeadlineTimer(kTransferIdleMs)});
    return true;
}

void X11SelectionOwner::continueTransfer(xcb_window_t requestor, xcb_atom_t property)
{
    for (qsizetype i = 0; i < m_transfers.size(); ++i) {
        Transfer& t = m_transfers[i];
        if (t.requestor != requestor || t.property != property)
            continue;
        const qsizetype unit = t.data.format / 8;
        const qsizetype length = qMin(m_chunkBytes / unit * unit, t.data.bytes.size() - t.offset);
        xcb_change_property(m_session.connection(), XCB_PROP_MODE_REPLACE, requestor, property, t.data.type,
                            t.data.format, uint32_t(length / unit), t.data.bytes.constData() + t.offset);
        m_session.flush();
        if (length == 0) {
            m_transfers.removeAt(i);
            watchRequestor(requestor, false);
        } else {
            t.offset += length;
            t.expiry = QDeadlineTimer(kTransferIdleMs);
        }
        return;
    }
}

void X11SelectionOwner::dropExpiredTransfers()
{
    for (qsizetype i = m_transfers.size() - 1; i >= 0; --i) {
        if (!m_transfers[i].expiry.hasExpired())
            continue;
        const xcb_window_t requestor = m_transfers[i].requestor;
        m_transfers.removeAt(i);
        watchRequestor(requestor, false);
    }
}

void X11SelectionOwner::watchRequestor(xcb_window_t requestor, bool watch)
{
    if (!watch) {
        for (const Transfer& t : m_transfers)
            if (t.requestor == requestor)
                return;
    }
    const uint32_t mask = watch ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(m_session.connection(), requestor, XCB_CW_EVENT_MASK, &mask);
    m_session.flush();
}
