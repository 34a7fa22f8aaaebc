/*
 * Finds the process behind an X11 window and names it from /proc. window_pid climbs from the
 * window toward the root looking for _NET_WM_PID, then asks the X-Resource extension for the
 * owning client's local PID. window_process_name turns that PID into /proc/<pid> and passes the
 * exe link and first argument to executable_name. Every step yields no value on failure instead of
 * failing the caller.
 */
#include "native/src/bridge/x11_process.h"

#include <xcb/res.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "native/src/bridge/process_name.h"

namespace orvane::bridge::x11 {
namespace {

// Deep enough for any toolkit's nesting; it only guards against a malformed tree.
constexpr int MAX_ANCESTORS = 64;
// Only the first argument is wanted, so at most 64 KiB of the command line is read.
constexpr std::streamsize MAX_CMDLINE_BYTES = 64 * 1024;

std::optional<xcb_window_t> parent_of(xcb_connection_t* c, xcb_window_t window) {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    // Both an unreadable tree (a window that is gone) and the root's missing parent end the climb.
    if (!tree || tree->parent == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return tree->parent;
}

std::optional<std::uint32_t> pid_from_x_resource(xcb_connection_t* c, xcb_window_t window) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    // Without the X-Resource extension on the server there is no fallback.
    if (extension == nullptr || !extension->present) {
        return std::nullopt;
    }
    // Asks only for the local process ID of the client that created the window.
    const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0;
         xcb_res_client_id_value_next(&ids)) {
        // Only an entry carrying the PID mask and at least one value holds a PID; any other entry
        // is skipped.
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(ids.data) >= 1) {
            return *xcb_res_client_id_value_value(ids.data);
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> window_pid(const Display& display, xcb_atom_t wm_pid, xcb_window_t window) {
    xcb_connection_t* c = display.get();
    xcb_window_t current = window;
    // The climb stops before the root window, after MAX_ANCESTORS steps, or when a parent cannot
    // be read.
    for (int depth = 0; depth < MAX_ANCESTORS && current != display.root; ++depth) {
        if (const auto pid = get_property32(c, current, wm_pid, XCB_ATOM_CARDINAL)) {
            return pid;
        }
        const auto parent = parent_of(c, current);
        if (!parent) {
            break;
        }
        current = *parent;
    }
    // The fallback asks about the original window, not the last ancestor reached.
    return pid_from_x_resource(c, window);
}

std::optional<std::string> exe_link(const std::string& proc_dir) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(proc_dir + "/exe", error);
    if (error) {
        return std::nullopt;
    }
    return target.string();
}

std::optional<std::string> first_argument(const std::string& proc_dir) {
    std::ifstream file(proc_dir + "/cmdline", std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    // gcount reports how many bytes were actually read, so a shorter file shrinks the string to
    // its real size.
    std::string bytes(static_cast<std::size_t>(MAX_CMDLINE_BYTES), '\0');
    file.read(bytes.data(), MAX_CMDLINE_BYTES);
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    const auto nul = bytes.find('\0');
    // Arguments are NUL-separated and only the first is kept; an empty cmdline gives an empty
    // string, which executable_name treats as no argument.
    if (nul != std::string::npos) {
        bytes.resize(nul);
    }
    return bytes;
}

}  // namespace

std::optional<std::string> window_process_name(const Display& display, xcb_atom_t wm_pid, xcb_window_t window) {
    const std::optional<std::uint32_t> pid = window_pid(display, wm_pid, window);
    // PID 0 names no process in /proc, so it is treated as unknown.
    if (!pid || *pid == 0) {
        return std::nullopt;
    }
    const std::string proc_dir = "/proc/" + std::to_string(*pid);
    return executable_name(exe_link(proc_dir), first_argument(proc_dir));
}

}  // namespace orvane::bridge::x11
