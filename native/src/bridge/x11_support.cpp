/*
 * Thin xcb wrappers with ownership: replies are freed by Reply and connections closed by
 * Connection on every return path. open_display picks the screen $DISPLAY names, and atoms are
 * interned singly or in one batched round trip. get_property makes a bounded read that
 * get_property32 builds on, and wait_for_event merges xcb's event queue with poll() on the
 * connection's descriptor.
 */
#include "native/src/bridge/x11_support.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvane::bridge::x11 {
namespace {

// The most a property request may ask for, in 32-bit units.
constexpr std::uint32_t MAX_PROPERTY_UNITS = 0x1FFFFFFF;

}  // namespace
std::optional<Display> open_display() {
    int screen_number = 0;
    // xcb_connect hands back a connection object even on failure, so its error state is checked,
    // and Connection disconnects it on every return.
    Connection connection(xcb_connect(nullptr, &screen_number));
    if (xcb_connection_has_error(connection.get())) {
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Advances to the chosen screen; a number past the end of the screen list leaves rem at 0 and
    // gives no display.
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return std::nullopt;
    }
    Display display;
    display.root = screens.data->root;
    display.connection = std::move(connection);
    return display;
}

xcb_atom_t intern_atom(xcb_connection_t* c, std::string_view name) {
    // only_if_exists is 0, so the server creates the atom when it is missing.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool intern_atoms(xcb_connection_t* c, std::initializer_list<AtomName> atoms) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(atoms.size());
    // All requests go out first, then replies are taken in the same order, so the cookie iterator
    // stays aligned with each name.
    for (const AtomName& wanted : atoms) {
        const auto length = static_cast<std::uint16_t>(wanted.name.size());
        cookies.push_back(xcb_intern_atom(c, 0, length, wanted.name.data()));
    }
    bool complete = true;
    auto cookie = cookies.begin();
    for (const AtomName& wanted : atoms) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, *cookie++, nullptr));
        *wanted.atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        // After one failure the loop keeps going, so every atom is still written.
        complete = complete && *wanted.atom != XCB_ATOM_NONE;
    }
    return complete;
}

std::optional<Property> get_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                     bool remove, std::uint32_t max_bytes) {
    // The length is asked for in 32-bit units; one unit more than the limit tells a longer
    // property from one that fits exactly.
    // The server counts offsets in bytes in 32 bits: a longer request would wrap around.
    const std::uint32_t units = std::min<std::uint32_t>(max_bytes / 4 + 1, MAX_PROPERTY_UNITS);
    // Offset 0, any type. With max_bytes 10, 3 units (12 bytes) are asked for, so a 12-byte
    // property arrives whole and is marked longer; the default UINT32_MAX is capped at
    // MAX_PROPERTY_UNITS.
    const auto cookie = xcb_get_property(c, remove ? 1 : 0, window, property, XCB_GET_PROPERTY_TYPE_ANY,
                                         0, units);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    // The server reports an unset property as type NONE.
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    Property result;
    result.type = reply->type;
    result.format = reply->format;
    const int length = xcb_get_property_value_length(reply.get());
    // The value is longer when the server held bytes back or sent more than max_bytes; such a
    // value is dropped, not truncated.
    result.longer = reply->bytes_after > 0 || static_cast<std::uint32_t>(std::max(length, 0)) > max_bytes;
    if (length > 0 && !result.longer) {
        const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
        result.bytes.assign(value, static_cast<std::size_t>(length));
    }
    return result;
}

std::optional<std::uint32_t> get_property32(xcb_connection_t* c, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type) {
    const std::optional<Property> p = get_property(c, window, property, false);
    // xcb delivers 32-bit items in host byte order, so copying the first four bytes gives the
    // item.
    if (!p || p->type != type || p->format != 32 || p->bytes.size() < sizeof(std::uint32_t)) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, p->bytes.data(), sizeof value);
    return value;
}

Event wait_for_event(xcb_connection_t* c, Deadline deadline) {
    for (;;) {
        // Events already queued are returned before any wait.
        if (Event event{xcb_poll_for_event(c)}) {
            return event;
        }
        if (xcb_connection_has_error(c)) {
            return nullptr;
        }
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            return nullptr;
        }
        // Whether poll wakes for data, the timeout or a signal, the loop checks the queue, the
        // connection and the deadline again.
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(remaining.count()));
    }
}

}  // namespace orvane::bridge::x11
