// A CLIPBOARD owner for the reader tests that misbehaves on purpose, on its own connection and
// thread: it offers UTF8_STRING and then sends too much or too slowly. Each kind stops by itself
// well past the reader's bounds, so that a reader without bounds ends too (with the wrong result)
// instead of hanging the test.
#pragma once

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "tools/qj-standin/selection_owner.h"

namespace orvane::bridge::testing {

enum class Hostility {
    endless_incr,  // an INCR transfer whose chunks keep coming (up to 48 MiB)
    slow_incr,     // an INCR transfer of one byte every 0.9 s (10 bytes)
    oversize,      // a 6 MiB text in one property
};

class HostileClipboardOwner {
public:
    explicit HostileClipboardOwner(Hostility kind) : m_kind(kind), m_c(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_c)) return;
        // Lets one request carry the whole over-size property.
        xcb_get_maximum_request_length(m_c);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = selection_owner::intern(m_c, "CLIPBOARD");
        m_targets = selection_owner::intern(m_c, "TARGETS");
        m_utf8 = selection_owner::intern(m_c, "UTF8_STRING");
        m_incr = selection_owner::intern(m_c, "INCR");
        xcb_set_selection_owner(m_c, m_window, m_clipboard, XCB_CURRENT_TIME);
        auto* owner = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_clipboard), nullptr);
        m_owns = owner != nullptr && owner->owner == m_window;
        std::free(owner);
        if (m_owns) m_thread = std::thread([this] { serve(); });
    }

    ~HostileClipboardOwner() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        xcb_disconnect(m_c);
    }

    HostileClipboardOwner(const HostileClipboardOwner&) = delete;
    HostileClipboardOwner& operator=(const HostileClipboardOwner&) = delete;

    bool owns() const { return m_owns; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t ENDLESS_CHUNK = 64 * 1024;
    static constexpr std::size_t ENDLESS_LIMIT = 48 * 1024 * 1024;
    static constexpr auto SLOW_PAUSE = std::chrono::milliseconds(900);
    static constexpr std::size_t SLOW_LIMIT = 10;
    static constexpr std::size_t OVERSIZE = 6 * 1024 * 1024;

    void serve() {
        while (!m_stop && !xcb_connection_has_error(m_c)) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                handle(*event);
                std::free(event);
            }
            if (m_next_chunk && Clock::now() >= *m_next_chunk) {
                m_next_chunk.reset();
                send_chunk();
            }
            // Wakes for the owner's next chunk, for events, and now and then to see m_stop.
            int wait_ms = 50;
            if (m_next_chunk) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_next_chunk - Clock::now());
                wait_ms = std::clamp(static_cast<int>(left.count()), 0, wait_ms);
            }
            pollfd descriptor{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&descriptor, 1, wait_ms);
        }
    }

    void handle(const xcb_generic_event_t& event) {
        const std::uint8_t code = event.response_type & 0x7F;
        if (code == XCB_SELECTION_REQUEST) {
            answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        } else if (code == XCB_PROPERTY_NOTIFY) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            // The requestor deleted the last chunk: it wants the next one.
            if (m_requestor && notify.window == *m_requestor && notify.atom == m_property &&
                notify.state == XCB_PROPERTY_DELETE) {
                if (m_kind == Hostility::slow_incr) {
                    m_next_chunk = Clock::now() + SLOW_PAUSE;
                } else {
                    send_chunk();
                }
            }
        }
    }

    void answer(const xcb_selection_request_event_t& request) {
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.target == m_targets) {
            const xcb_atom_t offered[] = {m_targets, m_utf8};
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, offered);
        } else if (request.target == m_utf8 && m_kind == Hostility::oversize) {
            const std::string text(OVERSIZE, 'x');
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, m_utf8, 8,
                                static_cast<std::uint32_t>(text.size()), text.data());
        } else if (request.target == m_utf8) {
            // Announces a small text, so that only what comes after gives it away.
            const std::uint32_t announced = 1024;
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_c, request.requestor, XCB_CW_EVENT_MASK, &events);
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, m_incr, 32, 1, &announced);
            m_requestor = request.requestor;
            m_property = property;
            m_sent = 0;
        }
        selection_owner::notify_requestor(
            m_c, request, request.target == m_targets || request.target == m_utf8 ? property : xcb_atom_t{XCB_ATOM_NONE});
    }

    void send_chunk() {
        const bool endless = m_kind == Hostility::endless_incr;
        const std::size_t limit = endless ? ENDLESS_LIMIT : SLOW_LIMIT;
        const std::size_t size = m_sent >= limit ? 0 : endless ? ENDLESS_CHUNK : 1;
        const std::string chunk(size, endless ? 'y' : 'z');
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, *m_requestor, m_property, m_utf8, 8,
                            static_cast<std::uint32_t>(chunk.size()), chunk.data());
        xcb_flush(m_c);
        m_sent += size;
        if (size == 0) m_requestor.reset();  // the transfer is over
    }

    Hostility m_kind;
    xcb_connection_t* m_c;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE, m_targets = XCB_ATOM_NONE, m_utf8 = XCB_ATOM_NONE, m_incr = XCB_ATOM_NONE;
    bool m_owns = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // The transfer under way.
    std::optional<xcb_window_t> m_requestor;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    std::size_t m_sent = 0;
    std::optional<Clock::time_point> m_next_chunk;
};

}  // namespace orvane::bridge::testing
