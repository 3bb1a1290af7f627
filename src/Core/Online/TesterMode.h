#pragma once

#include "Core/TesterModeSwitch.h"
#include "Platform/Scheduler.h"

#include <QByteArray>
#include <QDateTime>
#include <QThreadPool>

#include <optional>

class ProcessLog;
class UserDefaults;
class WebClient;

// The hidden tester mode: while on, the debug log and this process's own log messages go to "/api/testlog"
// every 30 minutes, at each launch and whenever the mode is switched. Main thread, except the upload's
// body and request, which are made on a thread of the mode's own.
class TesterMode final : public TesterModeSwitch {
    Q_OBJECT
public:
    static constexpr int uploadIntervalMs = 1800 * 1000;
    static constexpr qsizetype maxLogBytes = 700000;
    static constexpr qsizetype maxExportLines = 4000;
    static constexpr int requestTimeoutMs = 60000;

    TesterMode(UserDefaults& defaults, WebClient& client, const ProcessLog& processLog, Scheduler& scheduler,
               QObject* parent = nullptr);
    // Waits for an upload being made.
    ~TesterMode() override;

    bool enabled() const override { return m_enabled; }
    void toggle() override;
    // At launch: when the mode is on, a start line, the timer and one upload.
    void start();
    bool uploadsScheduled() const { return m_timer.has_value(); }

    // The last maxBytes bytes of the text's UTF-8, starting on a character.
    static QByteArray utf8Tail(const QString& text, qsizetype maxBytes);

private:
    void scheduleTimer();
    void stopTimer();
    void upload();
    QString exportProcessLog(const QDateTime& since) const;

    UserDefaults& m_defaults;
    WebClient& m_client;
    const ProcessLog& m_processLog;
    Scheduler& m_scheduler;
    bool m_enabled;
    QDateTime m_lastExport;
    std::optional<Scheduler::TaskID> m_timer;
    QThreadPool m_uploads;
};
