// Built only by the layering test, which expects the build to stop here: above src/Platform neither the
// implementations nor the X headers are reachable.
#include "Platform/X11/X11Pasteboard.h"
#include <xcb/xcb.h>
