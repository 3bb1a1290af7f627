/*
 * Publishes its own scheduler as the main one and withdraws it on destruction.
 */
#include "App/X11Platform.h"

X11Platform::X11Platform(AppCatalog& catalog) : workspace(catalog)
{
    Scheduler::setMain(&scheduler);
}

X11Platform::~X11Platform()
{
    Scheduler::setMain(nullptr);
}
