// Starts a program and reports when its tray icon is docked: the moment the tray has reparented a window of
// the program's WM_CLASS and that window is mapped, taken from the X server's own notifications rather than
// from polling, so the figure carries no sampling delay.
//   tovanelle_dock_probe CLASS PROGRAM [ARGS...]
// Prints "pid <pid> start <epoch ms> docked <ms after start>" and leaves the program running.
#include <xcb/xcb.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern char** environ;

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

bool hasClass(xcb_connection_t* connection, xcb_window_t window, const std::string& wanted)
{
    const auto cookie = xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        return false;
    // WM_CLASS is two NUL-terminated strings: the instance, then the class.
    const char* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    for (int at = 0; at < length;) {
        const std::string part(data + at, strnlen(data + at, size_t(length - at)));
        if (part == wanted)
            return true;
        at += int(part.size()) + 1;
    }
    return false;
}

bool isViewable(xcb_connection_t* connection, xcb_window_t window)
{
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

void watch(xcb_connection_t* connection, xcb_window_t window, uint32_t mask)
{
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CLASS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // A top-level window's reparenting into the tray is reported to the root. The round trip makes sure the
    // server selected it before the program starts.
    watch(connection, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const auto epoch = std::chrono::system_clock::now();
    const auto start = std::chrono::steady_clock::now();
    // The program's output goes nowhere: whoever reads this probe's line need not drain it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[2], &actions, nullptr, argv + 2, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::perror("spawn");
        return 1;
    }

    xcb_window_t icon = XCB_NONE;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & 0x7f;
        bool docked = false;
        if (type == XCB_REPARENT_NOTIFY) {
            const auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            if (icon == XCB_NONE && reparent->parent != root && hasClass(connection, reparent->window, wanted)) {
                icon = reparent->window;
                watch(connection, icon, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
                docked = isViewable(connection, icon);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            docked = icon != XCB_NONE && reinterpret_cast<xcb_map_notify_event_t*>(event)->window == icon;
        }
        std::free(event);
        if (docked) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const long long startMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(epoch.time_since_epoch()).count();
            std::printf("pid %d start %lld docked %.1f\n", int(pid), startMs, ms);
            return 0;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "the program ended before its icon was docked\n");
            return 1;
        }
    }
    std::fprintf(stderr, "the X connection closed\n");
    return 1;
}
