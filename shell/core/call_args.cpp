/*
 * Reads the untrusted arguments of built-in calls out of parsed JSON. string_arg and finite_number
 * return nothing for a non-object, an absent key or a value of another type, so callers treat a
 * wrong type exactly like a missing one, and missing_arg_text words that refusal. is_event_name
 * checks a name against a fixed character set. read_event_target turns an emit_to target into an
 * EventTarget, whose names() later matches it against a receiving view's own label and its
 * window's label.
 */
#include "shell/core/call_args.h"

#include <cmath>

namespace orvane::shell {

const std::string* string_arg(const nlohmann::json& args, const char* key) {
    if (!args.is_object()) return nullptr;
    const auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return nullptr;
    // The pointer aims into `args` itself, so it stays usable only while that JSON value lives
    // unchanged.
    return &it->get_ref<const std::string&>();
}

std::optional<double> finite_number(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    // NaN and infinities count as missing, like any other value of the wrong type.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::string missing_arg_text(const std::string& key, const std::string& command) {
    return "invalid args `" + key + "` for command `" + command + "`: missing or not of the expected type";
}

bool is_event_name(const std::string& name) {
    // An empty name is refused; "tab:ready" passes, while "tab ready" fails on its space.
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool EventTarget::names(const std::string& view_label, const std::string& window_label) const {
    switch (kind) {
        case Kind::Any: return true;
        // A plain string target or "AnyLabel" matches a view whose own label or whose window's
        // label equals it.
        case Kind::ViewOrWindow: return view_label == label || window_label == label;
        case Kind::View: return view_label == label;
        case Kind::Window: return window_label == label;
    }
    // Reached only for a kind outside the four enumerators, which then names nothing.
    return false;
}

std::optional<EventTarget> read_event_target(const nlohmann::json& target) {
    if (target.is_string()) return EventTarget{EventTarget::Kind::ViewOrWindow, target.get<std::string>()};
    if (!target.is_object()) return std::nullopt;
    const std::string* kind = string_arg(target, "kind");
    if (kind == nullptr) return std::nullopt;
    // "Any" is decided before the label is read, so {kind: "Any"} needs no label.
    if (*kind == "Any") return EventTarget{EventTarget::Kind::Any, ""};
    const std::string* label = string_arg(target, "label");
    if (label == nullptr) return std::nullopt;
    if (*kind == "AnyLabel") return EventTarget{EventTarget::Kind::ViewOrWindow, *label};
    // Both kinds match the view's own label only, never its window's.
    if (*kind == "Webview" || *kind == "WebviewWindow") return EventTarget{EventTarget::Kind::View, *label};
    if (*kind == "Window") return EventTarget{EventTarget::Kind::Window, *label};
    // An unknown kind yields nothing even when a label is present.
    return std::nullopt;
}

}  // namespace orvane::shell
