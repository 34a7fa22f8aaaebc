// Small helpers over xcb for the X11 readers: a private connection, atoms, properties and a wait
// for the next event that never passes a deadline.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::bridge::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;
using Event = Reply<xcb_generic_event_t>;

struct Disconnector {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnector>;

struct Display {
    Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;

    xcb_connection_t* get() const { return connection.get(); }
};

using Deadline = std::chrono::steady_clock::time_point;

// A private connection to the display named by $DISPLAY; none when it cannot be opened.
std::optional<Display> open_display();

// The atom of `name`, created when missing; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t intern_atom(xcb_connection_t* c, std::string_view name);

struct AtomName {
    xcb_atom_t* atom;
    std::string_view name;
};

// Fills each atom by its name, created when missing, with all requests sent before the first
// reply is awaited (one round trip). False when any is left XCB_ATOM_NONE (no answer).
bool intern_atoms(xcb_connection_t* c, std::initializer_list<AtomName> atoms);

struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 0;
    std::string bytes;
    bool longer = false;  // the property holds more than `max_bytes`; `bytes` is then left empty
};

// Reads a property (any type), at most `max_bytes` of it, deleting it afterwards when `remove`
// is set and it was read whole. None when the window is gone or the property is not set.
std::optional<Property> get_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                     bool remove, std::uint32_t max_bytes = UINT32_MAX);

// The first 32-bit item of a property of the given type (a WINDOW, a CARDINAL); none when the
// property is missing, of another type or format, or empty.
std::optional<std::uint32_t> get_property32(xcb_connection_t* c, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type);

// The next event, waiting with poll() no later than `deadline`; null on timeout or when the
// connection has failed.
Event wait_for_event(xcb_connection_t* c, Deadline deadline);

// The event code with the "sent by SendEvent" bit cleared.
inline std::uint8_t event_code(const xcb_generic_event_t& event) {
    return static_cast<std::uint8_t>(event.response_type & 0x7F);
}

}  // namespace orvane::bridge::x11
