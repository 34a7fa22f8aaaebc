// The clipboard sequence number on X11: X has none, so a private connection asks XFixes for an
// event at every new CLIPBOARD owner and counts them. Every copy takes the selection anew, so
// every copy counts, identical text included; a change of content without a new owner does not.
// The events also name the new owners, which are kept until the monitor takes them.
#include <xcb/xfixes.h>

#include <mutex>
#include <utility>
#include <vector>

#include "native/src/bridge/platform_readers.h"
#include "native/src/bridge/x11_process.h"
#include "native/src/bridge/x11_support.h"

namespace orvane::bridge {
namespace {

// Owners kept between two takings: more changes than this between two checks merge anyway.
constexpr std::size_t MAX_KEPT_OWNERS = 16;

class ClipboardSequenceWatcher {
public:
    ClipboardSequenceWatcher() {
        std::optional<x11::Display> display = x11::open_display();
        if (!display) {
            return;
        }
        xcb_connection_t* c = display->get();
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (extension == nullptr || !extension->present) {
            return;
        }
        // The version query is required before any other XFixes request.
        x11::Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        const xcb_atom_t clipboard = x11::intern_atom(c, "CLIPBOARD");
        if (!version || clipboard == XCB_ATOM_NONE) {
            return;
        }
        xcb_xfixes_select_selection_input(c, display->root, clipboard,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        xcb_flush(c);
        m_owner_event = static_cast<std::uint8_t>(extension->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        m_client_mask = ~xcb_get_setup(c)->resource_id_mask;
        m_display = std::move(display);
    }

    std::uint32_t number() {
        const std::lock_guard lock(m_mutex);
        if (!m_display) {
            return m_count;
        }
        while (x11::Event event{xcb_poll_for_event(m_display->get())}) {
            if (x11::event_code(*event) == m_owner_event) {
                ++m_count;
                keep_owner(reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(*event).owner);
            }
        }
        return m_count;
    }

    std::vector<ClipboardOwner> take_owners() {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_owners, {});
    }

private:
    void keep_owner(xcb_window_t owner) {
        if (owner == XCB_WINDOW_NONE) {
            return;
        }
        // Every client's resource ids share the server's mask, with the client in the other bits.
        m_owners.push_back(ClipboardOwner{owner, owner & m_client_mask});
        if (m_owners.size() > MAX_KEPT_OWNERS) {
            m_owners.erase(m_owners.begin());
        }
    }

    std::mutex m_mutex;
    std::optional<x11::Display> m_display;
    std::uint8_t m_owner_event = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_client_mask = 0;
    std::vector<ClipboardOwner> m_owners;
};

ClipboardSequenceWatcher& watcher() {
    static ClipboardSequenceWatcher instance;
    return instance;
}

}  // namespace

std::uint32_t get_clipboard_sequence_number() {
    return watcher().number();
}

std::vector<ClipboardOwner> take_new_clipboard_owners() {
    return watcher().take_owners();
}

std::optional<std::string> clipboard_owner_process_name(std::uint32_t window) {
    const std::optional<x11::Display> display = x11::open_display();
    if (!display) {
        return std::nullopt;
    }
    const xcb_atom_t wm_pid = x11::intern_atom(display->get(), "_NET_WM_PID");
    return x11::window_process_name(*display, wm_pid, window);
}

}  // namespace orvane::bridge
