// The clipboard sequence number on X11: X has none, so a private connection asks XFixes for an
// event at every new CLIPBOARD owner and counts them. Every copy takes the selection anew, so
// every copy counts, identical text included; a change of content without a new owner does not.
#include <xcb/xfixes.h>

#include <mutex>

#include "bridge/platform_readers.h"
#include "bridge/x11_support.h"

namespace orvane::bridge {
namespace {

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
            }
        }
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::optional<x11::Display> m_display;
    std::uint8_t m_owner_event = 0;
    std::uint32_t m_count = 0;
};

}  // namespace

std::uint32_t get_clipboard_sequence_number() {
    static ClipboardSequenceWatcher watcher;
    return watcher.number();
}

}  // namespace orvane::bridge
