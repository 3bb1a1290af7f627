/*
 * Finds the application behind the window in use on an X11 desktop, and activates or measures a
 * window it is given. The path to an application starts at the active window or the input focus,
 * climbs to an ancestor with WM_CLASS, and gathers the window's properties and /proc data into
 * hints that the catalog is matched against. Public calls fetch the connection first and return an
 * empty or false result without one. No window data is kept between calls, so an answer describes
 * the server at that moment.
 */
#include "Platform/X11/X11Workspace.h"

#include "Platform/X11/X11Connection.h"

#include <QFileInfo>

#include <cstdlib>
#include <memory>

namespace {
// A missing property and a blank one both come back as empty text, so callers can store the result
// as a hint without a check.
QString utf8Property(xcb_connection_t* c, xcb_window_t window, const char* name)
{
    const auto bytes = X11Connection::property(c, window, X11Connection::atom(c, name));
    if (!bytes)
        return {};
    // Some clients end the value with a NUL.
    const qsizetype nul = bytes->indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? bytes->left(nul) : *bytes).trimmed();
}
} // namespace

// Both are borrowed: the catalog is held by reference and must outlive this object, and nothing
// here closes the connection.
X11Workspace::X11Workspace(AppCatalog& catalog, xcb_connection_t* connection)
    : m_catalog(catalog), m_connection(connection)
{
}

// Resolved anew on each call, with an unusable connection turned into null, so callers need only a
// null test.
xcb_connection_t* X11Workspace::connection() const
{
    xcb_connection_t* c = m_connection ? m_connection : X11Connection::qt();
    return X11Connection::usable(c) ? c : nullptr;
}

std::optional<quint32> X11Workspace::activeWindow()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = X11Connection::rootWindow(c);
    const auto active = X11Connection::cardinal(c, root, X11Connection::atom(c, "_NET_ACTIVE_WINDOW"));
    // A property holding None counts as no answer and falls through to the focus query.
    if (active && *active != XCB_WINDOW_NONE)
        return withClass(*active);
    // Without a window manager that names the active window, the input focus tells.
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    // None (0) and PointerRoot (1) are special focus values, not windows, so they must be dropped
    // before the climb queries them.
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == root)
        return std::nullopt;
    const quint32 window = withClass(focus->focus);
    return window == root ? std::nullopt : std::optional(window);
}

// Climbs parent by parent, since focus often sits on an inner widget window: if 0x32 lacks
// WM_CLASS and its parent 0x30 has it, the result is 0x30. Reaching the root or failing a query
// returns the starting window. The caller must already have found a usable connection.
quint32 X11Workspace::withClass(quint32 window) const
{
    xcb_connection_t* c = connection();
    const xcb_window_t root = X11Connection::rootWindow(c);
    for (xcb_window_t w = window; w != XCB_WINDOW_NONE && w != root;) {
        if (X11Connection::property(c, w, XCB_ATOM_WM_CLASS))
            return w;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
        if (!tree)
            break;
        w = tree->parent;
    }
    return window;
}

std::optional<RunningApp> X11Workspace::frontmostApplication()
{
    const auto window = activeWindow();
    return window ? applicationOf(*window) : std::nullopt;
}

std::optional<RunningApp> X11Workspace::applicationOf(quint32 window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    WindowHints hints;
    // WM_CLASS holds two NUL-terminated strings, instance then class: "edit\0Edit\0" splits into
    // "edit", "Edit" and an empty tail.
    if (const auto wmClass = X11Connection::property(c, window, XCB_ATOM_WM_CLASS)) {
        const QList<QByteArray> parts = wmClass->split('\0');
        hints.wmInstance = parts.size() > 0 ? QString::fromLocal8Bit(parts.at(0)) : QString();
        hints.wmClass = parts.size() > 1 ? QString::fromLocal8Bit(parts.at(1)) : QString();
    }
    hints.gtkApplicationId = utf8Property(c, window, "_GTK_APPLICATION_ID");
    hints.kdeDesktopFile = utf8Property(c, window, "_KDE_NET_WM_DESKTOP_FILE");

    RunningApp app;
    if (const auto pid = X11Connection::cardinal(c, window, X11Connection::atom(c, "_NET_WM_PID")); pid && *pid > 0) {
        app.pid = *pid;
        app.executablePath = QFileInfo(QStringLiteral("/proc/%1/exe").arg(*pid)).symLinkTarget();
        hints.executablePath = app.executablePath;
    }
    if (hints.wmClass.isEmpty() && hints.wmInstance.isEmpty() && app.pid == 0)
        return std::nullopt; // not an application's window

    const QString exeName = QFileInfo(app.executablePath).fileName();
    if (const auto entry = m_catalog.match(hints)) {
        app.bundleIdentifier = entry->id;
        const QString name = entry->nameIn(m_catalog.locale());
        if (!name.isEmpty())
            app.localizedName = name;
    } else if (!hints.wmClass.isEmpty()) {
        app.bundleIdentifier = hints.wmClass;
    } else if (!exeName.isEmpty()) {
        app.bundleIdentifier = exeName;
    }
    // Also reached when the catalog entry matched but had no name; the identifier then still comes
    // from the entry.
    if (!app.localizedName) {
        if (!hints.wmClass.isEmpty())
            app.localizedName = hints.wmClass;
        else if (!exeName.isEmpty())
            app.localizedName = exeName;
    }
    return app;
}

// True means the request was sent, not that the window manager has acted on it.
bool X11Workspace::activate(quint32 window)
{
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE)
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = X11Connection::atom(c, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // source: a pager, which window managers obey without focus-stealing checks
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with the substructure masks because that is where a window manager listens
    // for such requests.
    xcb_send_event(c, 0, X11Connection::rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // xcb buffers requests; without the flush this one could wait until some later call.
    xcb_flush(c);
    return true;
}

std::optional<QRect> X11Workspace::frameOf(quint32 window)
{
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE)
        return std::nullopt;
    // A window that was just hidden still tells where it was: the palette, closed a moment before the
    // window manager hands the focus back, is where its toast belongs.
    const auto geometry = xcb_get_geometry(c, window);
    // Geometry is relative to the parent, often a window manager's frame, so the window's own
    // corner is translated to root coordinates: (0, 24) inside a frame at (100, 50) gives (100,
    // 74). Both requests go out before either reply is awaited, which saves a round trip.
    const auto origin = xcb_translate_coordinates(c, window, X11Connection::rootWindow(c), 0, 0);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(xcb_get_geometry_reply(c, geometry, nullptr),
                                                                         &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> position(
        xcb_translate_coordinates_reply(c, origin, nullptr), &std::free);
    if (!size || !position)
        return std::nullopt;
    return QRect(position->dst_x, position->dst_y, size->width, size->height);
}
