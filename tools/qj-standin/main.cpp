// qj.exe: a stand-in for the external quick-reply tool, for end-to-end tests and the latency
// benchmark. Like the real tool it can take the focus from the application, copy a reply to the
// CLIPBOARD and give the focus back. The built file is named qj.exe so that the foreground
// program's name is the tool's.
//
// Usage: qj.exe --text TEXT [--focus] [--return-focus] [--hold-ms N]
//   --text TEXT     the UTF-8 text to copy (served as TARGETS, UTF8_STRING and STRING)
//   --focus         map a small window and ask the window manager to activate it (and take the
//                   input focus) before copying
//   --return-focus  after copying, activate again the window that was active at start
//   --hold-ms N     serve the clipboard for N milliseconds, then exit (default 30000)
// Once it owns the clipboard (and, with --return-focus, has given the focus back) it prints
// "ready" on a line of its own. It exits when the hold time is over, when another program takes
// the clipboard, or on SIGTERM. Exit status: 0 done, 1 no display or the copy failed, 2 usage.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/qj-standin/selection_owner.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvane::selection_owner::intern;

constexpr auto MAP_TIMEOUT = std::chrono::seconds(2);
constexpr auto FOCUS_TIMEOUT = std::chrono::seconds(2);
constexpr long DEFAULT_HOLD_MS = 30000;
// _NET_ACTIVE_WINDOW source indication of a pager: window managers honour it without
// focus-stealing prevention, which a test tool needs.
constexpr std::uint32_t SOURCE_PAGER = 2;

struct Options {
    std::optional<std::string> text;
    bool focus = false;
    bool return_focus = false;
    long hold_ms = DEFAULT_HOLD_MS;
};

struct Atoms {
    xcb_atom_t clipboard;
    xcb_atom_t targets;
    xcb_atom_t utf8_string;
    xcb_atom_t net_wm_pid;
    xcb_atom_t net_active_window;
    xcb_atom_t net_supporting_wm_check;
};

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--text" && i + 1 < argc) {
            options.text = argv[++i];
        } else if (arg == "--focus") {
            options.focus = true;
        } else if (arg == "--return-focus") {
            options.return_focus = true;
        } else if (arg == "--hold-ms" && i + 1 < argc) {
            char* end = nullptr;
            options.hold_ms = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || options.hold_ms < 0) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!options.text) {
        return std::nullopt;
    }
    return options;
}

std::optional<xcb_window_t> window_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    std::optional<xcb_window_t> value;
    if (reply && reply->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(reply) >= 4) {
        std::memcpy(&value.emplace(), xcb_get_property_value(reply), 4);
    }
    std::free(reply);
    return value;
}

// The window that has the focus now: the manager's active window when a manager runs, else the
// input focus.
std::optional<xcb_window_t> current_active_window(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms) {
    const auto check = window_property(c, root, atoms.net_supporting_wm_check);
    if (check && window_property(c, *check, atoms.net_supporting_wm_check) == check) {
        const auto active = window_property(c, root, atoms.net_active_window);
        if (active && *active != XCB_WINDOW_NONE) {
            return active;
        }
    }
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    std::optional<xcb_window_t> focus;
    if (reply && reply->focus != XCB_WINDOW_NONE && reply->focus != XCB_INPUT_FOCUS_POINTER_ROOT) {
        focus = reply->focus;
    }
    std::free(reply);
    return focus;
}

// Waits for an event that `wanted` accepts; other events are dropped (there are none to serve
// before the copy).
template <class Pred>
bool wait_for(xcb_connection_t* c, Clock::time_point deadline, Pred wanted) {
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool match = wanted(*event);
            std::free(event);
            if (match) {
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c)) {
            return false;
        }
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(left.count()) + 1);
    }
}

void activate(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.net_active_window;
    message.data.data32[0] = SOURCE_PAGER;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Without a window manager nobody answers the message; the focus is then set directly.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(c);
}

// Waits (a bounded time) until the window manager, or the X server without one, reports
// `window` as the active one.
void wait_until_active(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms, xcb_window_t window) {
    const auto deadline = Clock::now() + FOCUS_TIMEOUT;
    while (current_active_window(c, root, atoms) != window && Clock::now() < deadline) {
        ::usleep(10 * 1000);
    }
}

std::string utf8_to_latin1(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length == 2 && i + 1 < text.size()) {
            const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
        } else {
            out.push_back(length == 1 ? static_cast<char>(lead) : '?');
        }
        i += length;
    }
    return out;
}

class ClipboardServer {
public:
    ClipboardServer(xcb_connection_t* c, const Atoms& atoms, std::string text)
        : m_c(c), m_atoms(atoms), m_utf8(std::move(text)), m_latin1(utf8_to_latin1(m_utf8)) {
        // One request must carry the whole property; larger texts are refused.
        m_max_bytes = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
    }

    // Serves requests until the deadline or until another program takes the clipboard.
    void serve_until(Clock::time_point deadline) {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                const std::uint8_t code = event->response_type & 0x7F;
                bool lost = false;
                if (code == XCB_SELECTION_REQUEST) {
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                } else if (code == XCB_SELECTION_CLEAR) {
                    lost = reinterpret_cast<xcb_selection_clear_event_t*>(event)->selection == m_atoms.clipboard;
                }
                std::free(event);
                if (lost) {
                    return;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(m_c)) {
                return;
            }
            pollfd descriptor{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&descriptor, 1, static_cast<int>(left.count()) + 1);
        }
    }

private:
    void answer(const xcb_selection_request_event_t& request) {
        xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.selection != m_atoms.clipboard || !store(request, property)) {
            property = XCB_ATOM_NONE;
        }
        orvane::selection_owner::notify_requestor(m_c, request, property);
    }

    bool store(const xcb_selection_request_event_t& request, xcb_atom_t property) {
        if (request.target == m_atoms.targets) {
            const std::vector<xcb_atom_t> offered = {m_atoms.targets, m_atoms.utf8_string, XCB_ATOM_STRING};
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(offered.size()), offered.data());
            return true;
        }
        const std::string* data = request.target == m_atoms.utf8_string ? &m_utf8
                                  : request.target == XCB_ATOM_STRING     ? &m_latin1
                                                                          : nullptr;
        if (data == nullptr || data->size() > m_max_bytes) {
            return false;
        }
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                            static_cast<std::uint32_t>(data->size()), data->data());
        return true;
    }

    xcb_connection_t* m_c;
    const Atoms& m_atoms;
    std::string m_utf8;
    std::string m_latin1;
    std::size_t m_max_bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse_options(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: qj.exe --text TEXT [--focus] [--return-focus] [--hold-ms N]\n");
        return 2;
    }
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "qj.exe: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t root = screens.data->root;
    const Atoms atoms{intern(c, "CLIPBOARD"),   intern(c, "TARGETS"),           intern(c, "UTF8_STRING"),
                      intern(c, "_NET_WM_PID"), intern(c, "_NET_ACTIVE_WINDOW"), intern(c, "_NET_SUPPORTING_WM_CHECK")};

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 160, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const std::string_view title = "qj-standin";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    const char wm_class[] = "qj.exe\0Qj";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wm_class,
                        wm_class);
    const auto pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms.net_wm_pid, XCB_ATOM_CARDINAL, 32, 1, &pid);

    const std::optional<xcb_window_t> previous = current_active_window(c, root, atoms);
    if (options->focus) {
        xcb_map_window(c, window);
        xcb_flush(c);
        wait_for(c, Clock::now() + MAP_TIMEOUT, [](const xcb_generic_event_t& e) {
            return (e.response_type & 0x7F) == XCB_MAP_NOTIFY;
        });
        activate(c, root, atoms, window);
        wait_until_active(c, root, atoms, window);
    }

    xcb_set_selection_owner(c, window, atoms.clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms.clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns) {
        std::fprintf(stderr, "qj.exe: could not take the clipboard\n");
        xcb_disconnect(c);
        return 1;
    }
    if (options->return_focus && previous) {
        activate(c, root, atoms, *previous);
        wait_until_active(c, root, atoms, *previous);
    }
    std::printf("ready\n");
    std::fflush(stdout);

    ClipboardServer server(c, atoms, *options->text);
    server.serve_until(Clock::now() + std::chrono::milliseconds(options->hold_ms));
    xcb_disconnect(c);
    return 0;
}
