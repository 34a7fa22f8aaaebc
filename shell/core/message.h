#pragma once
// Reading one page call message. Platform-free: the message is the JSON text that the core page
// script posts; nothing in it is trusted.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace orvane::shell {

inline constexpr std::size_t MAX_MESSAGE_BYTES = 64u * 1024u * 1024u;

struct CallMessage {
    std::string name;
    nlohmann::json args = nlohmann::json::object();
    bool bytes_payload = false;
};

// Dropped without an answer (no readable message, or not the right key).
struct DroppedMessage {
    std::string reason;
};

// Answered with this error text (the key was right, the rest is not usable).
struct RejectedMessage {
    std::string error;
};

using ReadMessage = std::variant<CallMessage, DroppedMessage, RejectedMessage>;

ReadMessage read_call_message(std::string_view text, const std::string& key);

}  // namespace orvane::shell
