#pragma once

#include "Platform/ProcessLog.h"

#include <QMutex>

#include <deque>

// Keeps this process's Qt messages (qDebug … qFatal, with their category) in a bounded ring, the oldest
// going first. While installed it is Qt's message handler and passes every message on to the handler it
// replaced, so messages still reach the terminal or the journal.
class QtProcessLog final : public ProcessLog {
public:
    static constexpr qsizetype defaultCapacity = 20000;

    explicit QtProcessLog(qsizetype capacity = defaultCapacity);
    // Uninstalls itself when installed.
    ~QtProcessLog() override;
    QtProcessLog(const QtProcessLog&) = delete;
    QtProcessLog& operator=(const QtProcessLog&) = delete;

    void install();
    void uninstall();

    std::optional<QList<Entry>> entriesSince(const QDateTime& since, qsizetype limit, QString* reason) const override;

private:
    void keep(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    const qsizetype m_capacity;
    mutable QMutex m_mutex;
    std::deque<Entry> m_entries;
    bool m_installed = false;
    QtMessageHandler m_previous = nullptr;
};
