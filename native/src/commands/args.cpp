#include "commands/args.h"

#include <array>
#include <charconv>
#include <cmath>

namespace orvane {
namespace {

using nlohmann::json;

std::string error_text(std::string_view command, std::string_view key, std::string_view reason) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += reason;
    return text;
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
    std::string reason = "command ";
    reason += command;
    reason += " missing required key ";
    reason += key;
    return reason;
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
    std::string reason = "command ";
    reason += command;
    reason += " expected a value for key ";
    reason += key;
    reason += " but the IPC call used a bytes payload";
    return reason;
}

// Shortest text that reads back as the same double, always showing it is not an integer.
std::string float_text(double value) {
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), ec == std::errc{} ? end : buffer.data());
    if (text.find_first_not_of("-0123456789") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string found_text(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return "null";
        case json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case json::value_t::number_float:
            return "floating point `" + float_text(value.get<double>()) + "`";
        case json::value_t::string:
            return "string " + value.dump(-1, ' ', false, json::error_handler_t::replace);
        case json::value_t::array:
            return "sequence";
        case json::value_t::object:
            return "map";
        case json::value_t::binary:
            return "byte array";
    }
    return "null";
}

std::string type_reason(const json& value, std::string_view expected) {
    std::string reason = "invalid type: " + found_text(value) + ", expected ";
    reason += expected;
    return reason;
}

// The JSON value under KEY, or the error text when the payload cannot give one.
const json* find_value(const Payload& payload, std::string_view command, std::string_view key,
                       std::string& error) {
    if (std::holds_alternative<BytesPayload>(payload)) {
        error = error_text(command, key, bytes_payload_reason(command, key));
        return nullptr;
    }
    const json& object = std::get<json>(payload);
    if (object.is_object()) {
        auto found = object.find(key);
        if (found != object.end()) {
            return &*found;
        }
    }
    error = error_text(command, key, missing_key_reason(command, key));
    return nullptr;
}

}  // namespace

bool is_app_command(std::string_view name) {
    return name == CREATE_TAB_WEBVIEW || name == EVAL_IN_WEBVIEW || name == SEND_NOTIFICATION;
}

ArgRead<std::string> read_string_arg(const Payload& payload, std::string_view command,
                                     std::string_view key) {
    ArgRead<std::string> read;
    const json* value = find_value(payload, command, key, read.error);
    if (value == nullptr) {
        return read;
    }
    if (!value->is_string()) {
        read.error = error_text(command, key, type_reason(*value, "a string"));
        return read;
    }
    read.value = value->get<std::string>();
    return read;
}

ArgRead<double> read_number_arg(const Payload& payload, std::string_view command,
                                std::string_view key) {
    ArgRead<double> read;
    const json* value = find_value(payload, command, key, read.error);
    if (value == nullptr) {
        return read;
    }
    if (!value->is_number()) {
        read.error = error_text(command, key, type_reason(*value, "f64"));
        return read;
    }
    read.value = value->get<double>();
    return read;
}

ArgRead<double> read_coordinate_arg(const Payload& payload, std::string_view command,
                                    std::string_view key) {
    ArgRead<double> read = read_number_arg(payload, command, key);
    if (read.value && !(std::isfinite(*read.value) && *read.value >= MIN_WINDOW_COORDINATE &&
                        *read.value <= MAX_WINDOW_COORDINATE)) {
        const json& value = *find_value(payload, command, key, read.error);
        read.error = error_text(command, key,
                                "invalid value: " + found_text(value) +
                                    ", expected a window coordinate from -32768 to 32767");
        read.value.reset();
    }
    return read;
}

namespace {

// Reads one argument into OUT; false (with ERROR set) on the first fault.
template <class T, class Reader>
bool take(Reader reader, const Payload& payload, std::string_view command, std::string_view key,
          T& out, std::string& error) {
    ArgRead<T> read = reader(payload, command, key);
    if (!read.value) {
        error = std::move(read.error);
        return false;
    }
    out = std::move(*read.value);
    return true;
}

}  // namespace

std::variant<CreateTabWebviewArgs, std::string> read_create_tab_webview_args(const Payload& payload) {
    CreateTabWebviewArgs args;
    std::string error;
    const auto cmd = CREATE_TAB_WEBVIEW;
    if (take(read_string_arg, payload, cmd, "label", args.label, error) &&
        take(read_string_arg, payload, cmd, "url", args.url, error) &&
        take(read_coordinate_arg, payload, cmd, "x", args.x, error) &&
        take(read_coordinate_arg, payload, cmd, "y", args.y, error) &&
        take(read_coordinate_arg, payload, cmd, "width", args.width, error) &&
        take(read_coordinate_arg, payload, cmd, "height", args.height, error)) {
        return args;
    }
    return error;
}

std::variant<EvalInWebviewArgs, std::string> read_eval_in_webview_args(const Payload& payload) {
    EvalInWebviewArgs args;
    std::string error;
    const auto cmd = EVAL_IN_WEBVIEW;
    if (take(read_string_arg, payload, cmd, "label", args.label, error) &&
        take(read_string_arg, payload, cmd, "js", args.js, error)) {
        return args;
    }
    return error;
}

std::variant<SendNotificationArgs, std::string> read_send_notification_args(const Payload& payload) {
    SendNotificationArgs args;
    std::string error;
    const auto cmd = SEND_NOTIFICATION;
    if (take(read_string_arg, payload, cmd, "title", args.title, error) &&
        take(read_string_arg, payload, cmd, "body", args.body, error)) {
        return args;
    }
    return error;
}

}  // namespace orvane
