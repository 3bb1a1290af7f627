#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <utility>

class X11Session;

// Serves written contents to other clients while this session's window owns a selection: TARGETS,
// TIMESTAMP and every target of the written types, data larger than one request in INCR chunks.
// MULTIPLE is refused; requestors then ask for each target on its own.
class X11SelectionOwner {
public:
    X11SelectionOwner(X11Session& session, xcb_atom_t selection);

    // The (pasteboard type, bytes) pairs to serve while active, owned since `time`.
    void setContents(const QList<std::pair<QString, QByteArray>>& items, xcb_timestamp_t time);
    // Whether the window owns the selection now; requests are refused otherwise. Transfers already under
    // way finish either way.
    void setActive(bool active) { m_active = active; }
    // SelectionRequest and the PropertyNotify events that drive INCR transfers; other events are ignored.
    void handleEvent(const xcb_generic_event_t* event);

private:
    struct Served {
        xcb_atom_t type = XCB_NONE;
        uint8_t format = 8;
        QByteArray bytes;
    };
    struct Transfer {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        Served data;
        qsizetype offset = 0;
        QDeadlineTimer expiry;
    };

    void answer(const xcb_selection_request_event_t* request);
    bool serve(xcb_window_t requestor, xcb_atom_t property, const Served& served);
    void continueTransfer(xcb_window_t requestor, xcb_atom_t property);
    void dropExpiredTransfers();
    void watchRequestor(xcb_window_t requestor, bool watch);

    X11Session& m_session;
    xcb_atom_t m_selection;
    xcb_atom_t m_targetsAtom = XCB_NONE;
    xcb_atom_t m_timestampAtom = XCB_NONE;
    xcb_atom_t m_incrAtom = XCB_NONE;
    qsizetype m_chunkBytes = 0;
    bool m_active = false;
    xcb_timestamp_t m_time = XCB_CURRENT_TIME;
    QList<xcb_atom_t> m_order;
    QHash<xcb_atom_t, Served> m_served;
    QList<Transfer> m_transfers;
};
