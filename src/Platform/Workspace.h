#pragma once

#include "Platform/RunningApp.h"

#include <QRect>
#include <QtGlobal>

#include <optional>

// The desktop's view of running applications and their windows.
class Workspace {
public:
    virtual ~Workspace() = default;
    // The application whose window is active, if any.
    virtual std::optional<RunningApp> frontmostApplication() = 0;
    // The active top-level window, to be re-activated later (e.g. after the palette closes).
    virtual std::optional<quint32> activeWindow() = 0;
    // Asks the window manager to activate the window; false when the request could not be sent.
    virtual bool activate(quint32 window) = 0;
    // Where a window lies (or last lay, when hidden) on the desktop, in the display's own pixels; none when
    // it is gone.
    virtual std::optional<QRect> frameOf(quint32 window) = 0;
};
