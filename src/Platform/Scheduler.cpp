/*
 * Holds the process-wide scheduler pointer; main() ends the process through qFatal while none is
 * set.
 */
#include "Platform/Scheduler.h"

namespace {
Scheduler* g_main = nullptr;
} // namespace

Scheduler& Scheduler::main()
{
    if (!g_main)
        qFatal("Scheduler::main() before a main scheduler was registered");
    return *g_main;
}

void Scheduler::setMain(Scheduler* scheduler)
{
    g_main = scheduler;
}
