#pragma once
// Reading one page call message. Platform-free: the call carries the key that the page script
// was given and the JSON text {"cmd": name, "args": value} or {"cmd": name, "bytes": [0-255...]}
// that the core page script wrote; nothing in either is trusted.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace orvane::shell {

// Bounds of a call's JSON text. Nothing downstream (event delivery serialises payloads
// recursively) then meets a value nested deeper than MAX_MESSAGE_DEPTH.
inline constexpr std::size_t MAX_MESSAGE_BYTES = 64u * 1024u * 1024u;
inline constexpr std::size_t MAX_MESSAGE_DEPTH = 128;

struct CallMessage {
    std::string name;
    nlohmann::json args = nlohmann::json::object();
    bool bytes_payload = false;
};

// Dropped without an answer: the call does not carry the right key.
struct DroppedMessage {
    std::string reason;
};

// Answered with this error text (the key was right, the rest is not usable).
struct RejectedMessage {
    std::string error;
};

using ReadMessage = std::variant<CallMessage, DroppedMessage, RejectedMessage>;

ReadMessage read_call_message(std::string_view key, std::string_view text, const std::string& expected_key);

}  // namespace orvane::shell
