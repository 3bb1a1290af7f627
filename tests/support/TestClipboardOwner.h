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
// targets and answers each request, or (silent) never answers anything. Ownership ends with the object.
class TestClipboardOwner {
public:
    struct Offer {
        QString target;
        QByteArray bytes;
        int format = 8;
    };
    enum class Mode { answers, silent };

    explicit TestClipboardOwner(QList<Offer> offers, Mode mode = Mode::answers);
    ~TestClipboardOwner();
    TestClipboardOwner(const TestClipboardOwner&) = delete;
    TestClipboardOwner& operator=(const TestClipboardOwner&) = delete;

    // Takes the clipboard; false when that did not work.
    bool start();
    // Every target some client asked for, in order.
    QStringList requestedTargets() const;

private:
    void serve();
    void answer(const void* request);

    QList<Offer> m_offers;
    Mode m_mode;
    xcb_connection_t* m_connection = nullptr;
    unsigned m_window = 0;
    unsigned m_clipboard = 0;
    unsigned m_targets = 0;
    QList<unsigned> m_offerAtoms;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_lock;
    QStringList m_requested;
};
