#include "Platform/Scheduler.h"

#include "Platform/Qt/TimerScheduler.h"

Scheduler& Scheduler::main()
{
    static TimerScheduler* scheduler = new TimerScheduler; // lives for the whole run
    return *scheduler;
}
