#pragma once

#include "Core/ClipCapture.h"
#include "Core/SecurityPolicy.h"
#include "Platform/RunningApp.h"
#include "Platform/Scheduler.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <thread>

class AppSettings;
class HistoryStore;
class Pasteboard;
class PasteboardContents;
class UsageSink;
class Workspace;

// Watches the clipboard: ticks at every change the pasteboard reports, or, where it cannot report them,
// polls its change count every 0.2 s. A change the application did not make itself is checked against the
// pause switch and the privacy policy, read into a capture, stamped with the frontmost application and
// handed to the history. Main thread only; the owner's contents are read on a worker thread, one change at
// a time, so a slow or huge copy never holds up the main loop.
class ClipboardMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 200;

    // scheduler: the poll's, where the pasteboard cannot report its changes. sink: where "capture.skipped"
    // goes.
    ClipboardMonitor(Pasteboard& pasteboard, Workspace& workspace, AppSettings& settings, HistoryStore& history,
                     Scheduler& scheduler, UsageSink& sink, QObject* parent = nullptr);
    // Waits for a read in progress (each is bounded in time).
    ~ClipboardMonitor() override;
    // The run's monitor, as registered by the composition root.
    static ClipboardMonitor& shared();
    // Registers the run's monitor (not owned); nullptr unregisters it.
    static void setShared(ClipboardMonitor* monitor);

    // Starts watching with one tick at once; a second call does nothing. Watching then goes on for the
    // rest of the process.
    void start();
    bool isRunning() const { return m_running; }
    // One look at the change count; the pasteboard's changes (or the timer) run it. The read it may
    // start ends later, in the main loop.
    void tick();
    // Whether a change is being read (or waits to be).
    bool readInFlight() const { return m_inFlight.has_value(); }

    qint64 lastChangeCount() const { return m_lastChangeCount; }
    // Change counts of the application's own writes. The paste engine adds to it (and empties it once it
    // holds 9 or more); a tick removes the count it drops.
    QSet<qint64>& ignoredChangeCounts() { return m_ignoredChangeCounts; }
    const QSet<qint64>& ignoredChangeCounts() const { return m_ignoredChangeCounts; }

    // What the clipboard holds as a capture: files, else an image, else a colour, else text.
    static std::optional<ClipCapture> read(PasteboardContents& pasteboard);
    // #RRGGBB of a colour given as four 16-bit channels (red, green, blue, alpha; alpha ignored).
    static std::optional<QString> hexString(const QByteArray& channels);
    static std::optional<QString> hexString(const QColor& color);
    // The normalised #RRGGBB of a text like "#abc", "#AABBCC" or "#aabbccdd"; none for anything else.
    static std::optional<QString> colorHex(const QString& text);
    // Whether the text is one http or https address with a host.
    static bool isSingleLink(const QString& text);

private:
    // One change let through by the tick, with what the main thread knew at the change.
    struct Change {
        qint64 count = 0;
        std::optional<RunningApp> front;
        std::optional<SecurityPolicy::SkipReason> appReason;
    };
    struct Outcome {
        std::optional<SecurityPolicy::SkipReason> reason;
        std::optional<ClipCapture> capture;
    };

    void startReading(Change change);
    void finishReading(const Outcome& outcome);
    Outcome readChange(const Change& change);
    void skipped(const QString& reason, const QString& sourceApp);
    void pollLater();
    UsageSink& sink() const;

    Pasteboard& m_pasteboard;
    Workspace& m_workspace;
    AppSettings& m_settings;
    HistoryStore& m_history;
    Scheduler& m_scheduler;
    UsageSink& m_sink;

    bool m_running = false;
    // Only for a pasteboard that cannot report its changes.
    std::optional<Scheduler::TaskID> m_poll;
    qint64 m_lastChangeCount = 0;
    QSet<qint64> m_ignoredChangeCounts;

    std::thread m_reader;
    std::optional<Change> m_inFlight;
    // The newest change seen while another was read; it replaces any older one waiting.
    std::optional<Change> m_next;
};
