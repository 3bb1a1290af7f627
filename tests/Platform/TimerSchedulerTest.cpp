/*
 * Runs tasks on a real event loop with short delays and records which ran and in what order. The
 * waits go beyond the due times, so a task that should not run has the chance to give itself away.
 */
#include "Platform/Qt/TimerScheduler.h"

#include "support/EventLoop.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(TimerScheduler, RunsTasksByTheirDueTimeAndDropsCancelledOnes)
{
    TimerScheduler scheduler;
    QStringList ran;
    scheduler.after(60, [&] { ran << QStringLiteral("late"); });
    const auto cancelled = scheduler.after(20, [&] { ran << QStringLiteral("cancelled"); });
    scheduler.after(10, [&] {
        ran << QStringLiteral("early");
        // A task may schedule the next one and cancel others while it runs.
        scheduler.after(0, [&] { ran << QStringLiteral("follow-up"); });
        scheduler.cancel(cancelled);
    });
    EXPECT_TRUE(EventLoop::waitUntil([&] { return ran.size() == 3; }, 2000));
    // The wait above ends at the third task; this extra time would expose the cancelled one as a
    // fourth.
    EventLoop::spin(50);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("early"), QStringLiteral("follow-up"), QStringLiteral("late")}));

    scheduler.cancel(cancelled); // finished or unknown: nothing happens
    scheduler.cancel(12345);
}

TEST(TimerScheduler, TasksOfADestroyedSchedulerNeverRun)
{
    bool ran = false;
    {
        TimerScheduler scheduler;
        scheduler.after(10, [&] { ran = true; });
    }
    // The task was due after 10 ms, so 60 ms is well past its time.
    EventLoop::spin(60);
    EXPECT_FALSE(ran);
}
