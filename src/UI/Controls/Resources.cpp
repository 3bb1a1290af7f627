/*
 * Registers the embedded resources once, on the first call, through a function-local static.
 */
#include "UI/Controls/Resources.h"

#include <QtGlobal>

void initUiResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}
