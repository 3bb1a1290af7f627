#pragma once

#include "Platform/Scheduler.h"

#include <QHash>
#include <QObject>

class QTimer;

// A scheduler over single-shot QTimers on the thread that owns it.
class TimerScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit TimerScheduler(QObject* parent = nullptr);
    ~TimerScheduler() override;

    TaskID after(int ms, std::function<void()> task) override;
    void cancel(TaskID id) override;

private:
    QHash<TaskID, QTimer*> m_timers;
    TaskID m_next = 1;
};
