#pragma once

#include <QtGlobal>

#include <functional>

// Runs work on the main thread after a delay. Tests substitute a manual scheduler that runs due work
// only when told to.
class Scheduler {
public:
    using TaskID = quint64;

    virtual ~Scheduler() = default;
    // Runs task once, ms milliseconds from now (0: on a later turn of the main loop).
    virtual TaskID after(int ms, std::function<void()> task) = 0;
    // Drops a task that has not run yet; an unknown or finished task is ignored.
    virtual void cancel(TaskID id) = 0;

    // The main loop's scheduler, as registered by the composition root (or a test's main).
    static Scheduler& main();
    // Registers the main loop's scheduler (not owned); nullptr unregisters it.
    static void setMain(Scheduler* scheduler);
};
