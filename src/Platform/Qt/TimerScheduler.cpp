/*
 * Gives each task a single-shot QTimer, held in m_timers under its ID until it fires or is
 * cancelled. Whichever comes first takes the entry out and disposes of the timer.
 */
#include "Platform/Qt/TimerScheduler.h"

#include <QTimer>

TimerScheduler::TimerScheduler(QObject* parent) : QObject(parent) {}

TimerScheduler::~TimerScheduler()
{
    // Tasks still waiting are dropped without being run.
    qDeleteAll(m_timers);
}

Scheduler::TaskID TimerScheduler::after(int ms, std::function<void()> task)
{
    const TaskID id = m_next++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id, task = std::move(task)] {
        // The task may schedule or cancel others; take this one out first.
        if (QTimer* done = m_timers.take(id))
            done->deleteLater();
        task();
    });
    m_timers.insert(id, timer);
    // A negative delay counts as 0.
    timer->start(qMax(0, ms));
    return id;
}

void TimerScheduler::cancel(TaskID id)
{
    if (QTimer* timer = m_timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}
