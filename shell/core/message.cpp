#include "shell/core/message.h"

#include <optional>

namespace orvane::shell {

namespace {

std::optional<unsigned> hex4(const std::string& text, std::size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value |= static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value |= static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            value |= static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
    }
    return value;
}

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One pass over the JSON text before it is parsed: a "\uXXXX" escape of an unpaired surrogate
// (which JSON.stringify writes for a lone surrogate of a page string, and which the JSON reader
// refuses) is rewritten in place as "\ufffd", the replacement character; and the nesting of
// arrays and objects is measured, so that a deep value is refused before anything is built of
// it. Returns false when the nesting goes deeper than MAX_MESSAGE_DEPTH.
bool repair_and_check_depth(std::string& text) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!in_string) {
            if (c == '"') {
                in_string = true;
            } else if (c == '[' || c == '{') {
                if (++depth > MAX_MESSAGE_DEPTH) return false;
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
            continue;
        }
        if (c == '"') {
            in_string = false;
            continue;
        }
        if (c != '\\') continue;
        if (i + 1 >= text.size() || text[i + 1] != 'u') {
            ++i;  // a one-character escape
            continue;
        }
        const auto unit = hex4(text, i + 2);
        if (!unit) {
            ++i;  // malformed: left for the JSON reader to refuse
            continue;
        }
        if (is_high_surrogate(*unit) && i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u') {
            const auto next = hex4(text, i + 8);
            if (next && is_low_surrogate(*next)) {
                i += 11;  // a proper pair
                continue;
            }
        }
        if (is_high_surrogate(*unit) || is_low_surrogate(*unit)) text.replace(i + 2, 4, "fffd");
        i += 5;
    }
    return true;
}

}  // namespace

ReadMessage read_call_message(std::string_view key, std::string_view message_text, const std::string& expected_key) {
    if (key != expected_key) return DroppedMessage{"missing or wrong key"};
    if (message_text.size() > MAX_MESSAGE_BYTES) {
        return RejectedMessage{"invalid call: the message is larger than " + std::to_string(MAX_MESSAGE_BYTES) +
                               " bytes"};
    }
    std::string text(message_text);
    if (!repair_and_check_depth(text)) {
        return RejectedMessage{"invalid call: the message nests deeper than " + std::to_string(MAX_MESSAGE_DEPTH) +
                               " levels"};
    }
    nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded()) return RejectedMessage{"invalid call: the message is not valid JSON"};
    if (!message.is_object()) return RejectedMessage{"invalid call: the message is not a JSON object"};
    const auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) return RejectedMessage{"invalid call: the command name is missing"};

    CallMessage call;
    call.name = cmd->get<std::string>();
    if (const auto bytes = message.find("bytes"); bytes != message.end()) {
        if (!bytes->is_array()) return RejectedMessage{"invalid call: bytes must be an array"};
        for (const auto& b : *bytes) {
            if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255u) {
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
