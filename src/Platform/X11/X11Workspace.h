#pragma once

#include "Platform/AppCatalog.h"
#include "Platform/Workspace.h"

struct xcb_connection_t;

// The frontmost application of an X11 desktop: the window of _NET_ACTIVE_WINDOW (else the input focus,
// walked up to the window that carries WM_CLASS), its process (_NET_WM_PID, /proc/PID/exe) and its
// desktop entry in the catalog.
class X11Workspace final : public Workspace {
public:
    // connection: nullptr means Qt's own connection.
    explicit X11Workspace(AppCatalog& catalog, xcb_connection_t* connection = nullptr);

    std::optional<RunningApp> frontmostApplication() override;
    std::optional<quint32> activeWindow() override;
    bool activate(quint32 window) override;
    std::optional<QRect> frameOf(quint32 window) override;

    // The application of one top-level window. Identity: the desktop entry ID, else the WM_CLASS class,
    // else the executable's name; name: the entry's Name in the interface locale, else the WM_CLASS
    // class, else the executable's name.
    std::optional<RunningApp> applicationOf(quint32 window);

private:
    xcb_connection_t* connection() const;
    quint32 withClass(quint32 window) const;

    AppCatalog& m_catalog;
    xcb_connection_t* m_connection;
};
