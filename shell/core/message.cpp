#include "core/message.h"

namespace orvane::shell {

ReadMessage read_call_message(std::string_view text, const std::string& key) {
    if (text.size() > MAX_MESSAGE_BYTES) return DroppedMessage{"message too large"};
    nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return DroppedMessage{"malformed message"};
    const auto found_key = message.find("key");
    if (found_key == message.end() || !found_key->is_string() || found_key->get_ref<const std::string&>() != key) {
        return DroppedMessage{"missing or wrong key"};
    }
    const auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) return RejectedMessage{"invalid call: the command name is missing"};

    CallMessage call;
    call.name = cmd->get<std::string>();
    if (const auto bytes = message.find("bytes"); bytes != message.end()) {
        if (!bytes->is_array()) return RejectedMessage{"invalid call: bytes must be an array"};
        for (const auto& b : *bytes) {
            if (!b.is_number_unsigned() || b.get<unsigned>() > 255u) {
                return RejectedMessage{"invalid call: bytes must be numbers from 0 to 255"};
            }
        }
        call.bytes_payload = true;
        call.args = nlohmann::json();
    } else if (const auto args = message.find("args"); args != message.end()) {
        call.args = std::move(*args);
    }
    return call;
}

}  // namespace orvane::shell
