#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::commands {

// A page call may carry raw bytes instead of JSON; commands only accept JSON objects.
struct BytesPayload {
    std::vector<std::uint8_t> bytes;
};

// The arguments of one page call as the shell received them.
using Payload = std::variant<nlohmann::json, BytesPayload>;

}  // namespace orvane::commands
