#pragma once
// Reading the arguments of the shell's built-in calls. Platform-free: nothing in them is trusted,
// and a value of the wrong type counts as missing.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orvane::shell {

// The string under `key` of an object, or none.
const std::string* string_arg(const nlohmann::json& args, const char* key);
// The finite number under `key` of an object, or none.
std::optional<double> finite_number(const nlohmann::json& object, const char* key);
// The answer to a call whose argument `key` is missing or of another type.
std::string missing_arg_text(const std::string& key, const std::string& command);

// Event names hold only letters, digits, '-', '/', ':' and '_', at least one of them.
bool is_event_name(const std::string& name);

// Which web views an emit_to target names.
struct EventTarget {
    enum class Kind { Any, ViewOrWindow, View, Window };
    Kind kind = Kind::Any;
    std::string label;

    bool names(const std::string& view_label, const std::string& window_label) const;
};

// {kind: "Any"}, {kind: "AnyLabel"|"Webview"|"Window"|"WebviewWindow", label}, or a plain label;
// none for anything else.
std::optional<EventTarget> read_event_target(const nlohmann::json& target);

}  // namespace orvane::shell
