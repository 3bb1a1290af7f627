#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

struct X11EventFree {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using X11Event = std::unique_ptr<xcb_generic_event_t, X11EventFree>;

// One client connection to the X server with a hidden window of its own, for selection traffic. Used
// from one thread at a time; every thread that needs the clipboard opens its own session.
class X11Session {
public:
    using EventHandler = std::function<void(const xcb_generic_event_t*)>;
    using EventMatch = std::function<bool(const xcb_generic_event_t*)>;

    // Connects to $DISPLAY; isValid() tells whether that worked.
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool isValid() const;
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t window() const { return m_window; }
    int fileDescriptor() const;
    // Bytes one request may carry.
    qsizetype maximumRequestBytes() const;

    xcb_atom_t atom(const QString& name);
    // Looks up many names in one round trip; unknown atoms give empty names.
    QList<xcb_atom_t> atoms(const QStringList& names);
    QStringList atomNames(const QList<xcb_atom_t>& atoms);

    // The server's current time, for requests that must carry a real timestamp.
    std::optional<xcb_timestamp_t> serverTime(const QDeadlineTimer& deadline);

    // Events that no waitFor() asked for go here (default: dropped).
    void setEventHandler(EventHandler handler) { m_handler = std::move(handler); }
    // Waits until the deadline for the first event that `match` accepts; hands every other event to the
    // handler meanwhile. None on timeout or a broken connection.
    X11Event waitFor(const EventMatch& match, const QDeadlineTimer& deadline);
    // Hands every event already sent by the server to the handler, without blocking.
    void dispatchPending();
    void flush();

private:
    void dispatch(const xcb_generic_event_t* event);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_timeAtom = XCB_NONE;
    QHash<QString, xcb_atom_t> m_atoms;
    QHash<xcb_atom_t, QString> m_names;
    EventHandler m_handler;
};
