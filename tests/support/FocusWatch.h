#pragma once

#include <QList>
#include <QtGlobal>

struct xcb_connection_t;

// What the X server tells of other clients' windows, on a connection of the test's own: when one of them gets
// the keyboard focus and when one is unmapped, in the order the server made the events. Focus moves that last
// a moment are seen too, as no poll could.
class FocusWatch {
public:
    struct Event {
        enum Kind { FocusIn, Unmap } kind;
        quint64 window;
        bool operator==(const Event&) const = default;
    };

    // Watches `windows` from the moment it returns (the server has taken the selection by then).
    explicit FocusWatch(const QList<quint64>& windows);
    ~FocusWatch();
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;

    bool usable() const;
    // Every event since the watch began, the ones that came since the last call added.
    QList<Event> events();

private:
    xcb_connection_t* m_connection = nullptr;
    QList<Event> m_events;
};
