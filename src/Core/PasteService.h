#pragma once

#include "Core/ClipItem.h"
#include "Platform/KeyInjector.h"
#include "Platform/Scheduler.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AccessTrust;
class AppSettings;
class HistoryStore;
class Pasteboard;

// Puts history entries back on the clipboard and, for a paste, types Ctrl+V into the frontmost
// application. With restoreClipboardAfterPaste on, the clipboard from before is written back after the
// paste unless someone changed it meanwhile. Every write goes into the monitor's ignored change counts.
// Pastes run one at a time, so the clipboard a paste restores is never another paste's temporary write, and
// they never queue up: one asked for while another is under way waits for it, and a newer one takes the place
// of one that waits. The keys of Ctrl+V go out one by one on the scheduler, never holding the main thread.
// Main thread only.
class PasteService : public QObject {
    Q_OBJECT
public:
    enum class Outcome { pasted, copiedOnly };
    using Snapshot = QList<std::pair<QString, QByteArray>>;

    static constexpr int snapshotDeadlineMs = 400;
    static constexpr int pasteDelayMs = 100;
    static constexpr int restoreDelayMs = 600;
    static constexpr int keyPauseMs = 10;
    static constexpr quint32 commandKeyCode = 55;
    static constexpr quint32 vKeyCode = 9;
    static constexpr qsizetype ownWriteLimit = 9;

    // Lets only the first of two racing tasks deliver a result.
    class ResumeOnce {
    public:
        // True for the first caller only.
        bool claim();

    private:
        QMutex lock;
        bool resumed = false;
    };

    // ignoredChangeCounts: the clipboard monitor's set of change counts that are our own. The pauses and
    // the snapshot's deadline run on scheduler.
    PasteService(Pasteboard& pasteboard, HistoryStore& history, AppSettings& settings, KeyInjector& keys,
                 AccessTrust& trust, QSet<qint64>& ignoredChangeCounts, Scheduler& scheduler,
                 QObject* parent = nullptr);
    ~PasteService() override;
    // The run's paste engine, as registered by the composition root.
    static PasteService& shared();
    // Registers the run's paste engine (not owned); nullptr unregisters it.
    static void setShared(PasteService* service);

    // Completes on the main thread: after the restore when there is one, else after Ctrl+V, or at once
    // with copiedOnly when no keys could be posted. A paste that waits and is replaced by a newer one is
    // dropped: nothing of it is written and it never completes.
    void paste(const ClipItem& item, bool plainText, std::function<void(Outcome)> completion = {});
    // Writes the entry without markers and without pasting.
    void copy(const ClipItem& item, bool plainText);

    // A paste is under way (waiting for its snapshot, its Ctrl+V or its restore).
    bool isPasting() const { return m_pasting; }

private:
    struct Job {
        ClipItem item;
        bool plainText = false;
        std::function<void(Outcome)> completion;
    };

    void startNext();
    void pasteWithSnapshot(const std::shared_ptr<Job>& job, std::optional<Snapshot> snapshot);
    void restore(const Snapshot& snapshot, qint64 count);
    void finish(const std::shared_ptr<Job>& job, Outcome outcome);

    qint64 write(const ClipItem& item, bool plainText, bool markTransient);
    Snapshot representations(const ClipItem& item, bool plainText) const;
    void snapshotWithDeadline(std::function<void(std::optional<Snapshot>)> deliver);
    // Posts Ctrl+V, pausing keyPauseMs after each key; done(false) when the keys cannot be posted.
    void postCmdV(std::function<void(bool posted)> done);
    void postKey(QList<KeyEvent> events, qsizetype index, bool posted, std::function<void(bool)> done);
    void registerOwnWrite(qint64 count);
    // Runs task on the scheduler unless this service has gone by then.
    Scheduler::TaskID later(int ms, std::function<void()> task);

    Pasteboard& m_pasteboard;
    HistoryStore& m_history;
    AppSettings& m_settings;
    KeyInjector& m_keys;
    AccessTrust& m_trust;
    QSet<qint64>& m_ignoredChangeCounts;
    Scheduler& m_scheduler;
    QSet<Scheduler::TaskID> m_waiting;

    // The paste that waits for the one under way, at most one.
    std::shared_ptr<Job> m_next;
    bool m_pasting = false;
    // Keys of a Ctrl+V under way that are down; released should this service go before their key-up.
    QList<quint32> m_keysDown;
    QThreadPool m_snapshotPool;
};
