#pragma once

#include "Platform/Pasteboard.h"

#include <QMutex>
#include <QObject>

#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <memory>

class QSocketNotifier;
class X11Session;
class X11SelectionOwner;
class X11SelectionReader;

// The X11 CLIPBOARD selection on a connection of its own (docs/PLATFORM.md). The change count grows with
// every owner change XFixes reports; reads wait a bounded time for the owner; writes make this process
// the owner, serving the written types until another client takes over. Use it from the thread that made
// it, except snapshot() and openContents(), which open connections of their own.
class X11Pasteboard final : public QObject, public Pasteboard {
    Q_OBJECT
public:
    struct Limits {
        // Longest wait for the owner's target list; an owner that misses it is not asked again until
        // the next change.
        int answerMs = 300;
        // Longest time one read of data may take in all.
        int transferMs = 1000;
        // Largest answer accepted.
        qsizetype maxBytes = qsizetype(128) << 20;
    };

    explicit X11Pasteboard(QObject* parent = nullptr);
    explicit X11Pasteboard(Limits limits, QObject* parent = nullptr);
    ~X11Pasteboard() override;

    // False without a display (or without XFixes): then nothing is read and writes are dropped.
    bool isValid() const;

    qint64 changeCount() override;
    qint64 confirmedChangeCount() override;
    bool setChangeHandler(std::function<void()> handler) override;
    // Safe to call from any thread: it opens a connection of its own.
    std::unique_ptr<PasteboardContents> openContents(qsizetype maxBytes) override;
    std::optional<QStringList> types() override;
    std::optional<QByteArray> data(const QString& type) override;
    qint64 write(const QList<std::pair<QString, QByteArray>>& items) override;
    std::optional<QList<std::pair<QString, QByteArray>>> snapshot(int timeoutMs) override;

private:
    void handleEvent(const xcb_generic_event_t* event);
    void ownerChanged(xcb_window_t owner, xcb_timestamp_t time);
    // The current owner's X targets; none when it gives no list or did not answer.
    const std::optional<QStringList>& currentTargets();
    bool ownedByUs() const { return m_owner == m_window; }

    Limits m_limits;
    std::unique_ptr<X11Session> m_session;
    std::unique_ptr<X11SelectionOwner> m_selectionOwner;
    std::unique_ptr<X11SelectionReader> m_reader;
    std::unique_ptr<QSocketNotifier> m_notifier;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targetsAtom = XCB_NONE;
    uint8_t m_xfixesEvent = 0;
    xcb_window_t m_window = XCB_NONE;

    std::atomic<qint64> m_count{0};
    xcb_window_t m_owner = XCB_NONE;
    xcb_timestamp_t m_changeTime = XCB_CURRENT_TIME;
    std::function<void()> m_changeHandler;

    // What is known about the current owner; forgotten at every change.
    qint64 m_knownCount = -1;
    std::optional<QStringList> m_targets;
    bool m_ownerSilent = false;

    // The contents this process serves, for reads and snapshots that would otherwise ask ourselves.
    mutable QMutex m_writtenLock;
    QList<std::pair<QString, QByteArray>> m_written;
};
