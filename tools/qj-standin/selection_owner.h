// What a clipboard owner does over xcb, shared by the stand-in and the tests' hostile owners.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace orvane::selection_owner {

// The atom of `name`, created when missing; XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Tells the requestor that its conversion is over: the answer stands in `property`, or
// XCB_ATOM_NONE refuses it.
inline void notify_requestor(xcb_connection_t* c, const xcb_selection_request_event_t& request,
                             xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

}  // namespace orvane::selection_owner
