#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <xcb/xcb.h>

class X11Session;

// Asks a selection's owner for one target and collects the answer, in one piece or in INCR chunks,
// within a deadline: an owner that does not answer costs at most the time allowed, never a hang. An answer
// larger than the limit is given up as soon as its size is known, before its bytes travel.
class X11SelectionReader {
public:
    enum class Status { ok, refused, timedOut, tooLarge, failed };
    struct Result {
        Status status = Status::failed;
        xcb_atom_t type = XCB_NONE;
        QByteArray bytes;
    };

    // maxBytes: a larger answer is abandoned (tooLarge).
    X11SelectionReader(X11Session& session, qsizetype maxBytes);

    // answerMs bounds each wait for the owner (its reply, each INCR chunk); `overall` the whole transfer.
    Result convert(xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time, int answerMs,
                   const QDeadlineTimer& overall);

private:
    QDeadlineTimer stepDeadline(int answerMs, const QDeadlineTimer& overall) const;
    Result readIncremental(int answerMs, const QDeadlineTimer& overall);
    // The property's bytes when it holds at most `limit` (tooLarge otherwise); deletes it.
    Result readProperty(qsizetype limit);

    X11Session& m_session;
    qsizetype m_maxBytes;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
};
