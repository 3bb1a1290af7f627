#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

struct xcb_connection_t;

// Another application that owns CLIPBOARD, on a connection and a thread of its own: it offers the given
// targets and answers each request, or (silent) never answers anything. It can be made slow, send data in
// INCR chunks and take the clipboard again. Ownership ends with the object.
class TestClipboardOwner {
public:
    struct Offer {
        QString target;
        QByteArray bytes;
        int format = 8;
        // Above 0: sent incrementally in chunks of this many bytes.
        int chunkBytes = 0;
        // The size announced for an incremental transfer; below 0: the real one.
        qint64 declaredBytes = -1;
    };
    enum class Mode { answers, silent };

    explicit TestClipboardOwner(QList<Offer> offers, Mode mode = Mode::answers);
    ~TestClipboardOwner();
    TestClipboardOwner(const TestClipboardOwner&) = delete;
    TestClipboardOwner& operator=(const TestClipboardOwner&) = delete;

    // How long each answer waits: to the target list, to a data request. Set before start().
    void setDelays(int targetsMs, int dataMs);
    // Takes the clipboard; false when that did not work.
    bool start();
    // Takes the clipboard again, a new owner change with the same contents.
    bool retake();
    // Chunks of incremental transfers sent so far (the closing empty chunk not counted).
    int chunksSent() const { return m_chunksSent; }
    // Every target some client asked for, in order.
    QStringList requestedTargets() const;

private:
    struct Transfer {
        unsigned requestor = 0;
        unsigned property = 0;
        qsizetype offer = 0;
        qsizetype sent = 0;
    };

    bool takeOwnership();
    void serve();
    void answer(const void* request);
    void sendNextChunk(const void* propertyNotify);
    void pause(int ms) const;

    QList<Offer> m_offers;
    Mode m_mode;
    xcb_connection_t* m_connection = nullptr;
    unsigned m_window = 0;
    unsigned m_clipboard = 0;
    unsigned m_targets = 0;
    unsigned m_incr = 0;
    QList<unsigned> m_offerAtoms;
    int m_targetsDelayMs = 0;
    int m_dataDelayMs = 0;
    QList<Transfer> m_transfers;
    std::atomic<int> m_chunksSent{0};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_lock;
    QStringList m_requested;
};
