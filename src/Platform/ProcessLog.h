#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// This process's own log messages, for the tester upload: what the system's per-process log store gives
// elsewhere. Callable from any thread.
class ProcessLog {
public:
    struct Entry {
        QDateTime time; // UTC
        QString category;
        QString message;
    };

    virtual ~ProcessLog() = default;
    // The entries logged at or after `since`, oldest first, at most `limit`; none, with the reason, when this
    // process's messages are not being kept.
    virtual std::optional<QList<Entry>> entriesSince(const QDateTime& since, qsizetype limit,
                                                     QString* reason) const = 0;
};
