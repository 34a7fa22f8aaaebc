/*
 * Checks IPC command payloads and turns them into typed argument structs or a single error text. A
 * payload is either JSON or raw bytes: find_value locates a key, read_typed_arg checks its JSON
 * type, and read_coordinate_arg adds a range check. read_args applies a list of Field descriptors
 * in order and stops at the first fault. Every error text names the key, the command and what was
 * found, in one fixed format.
 */
#include "native/src/commands/args.h"

#include <array>
#include <charconv>
#include <cmath>

namespace orvane::commands {
namespace {

using nlohmann::json;

// For key js of command cmd this gives "invalid args `js` for command `cmd`: " followed by the
// reason.
std::string error_text(std::string_view command, std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " +
           std::string(reason);
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " expected a value for key " + std::string(key) +
           " but the IPC call used a bytes payload";
}

// Shortest text that reads back as the same double, always showing it is not an integer.
std::string float_text(double value) {
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), ec == std::errc{} ? end : buffer.data());
    // Text of only signs and digits would read as an integer, so 3.0 (printed "3") becomes "3.0";
    // "0.5" and "1e+20" are left alone.
    if (text.find_first_not_of("-0123456789") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string found_text(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            // A discarded value is reported the same way as null.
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
            // The string is shown as JSON with quotes and escapes; invalid UTF-8 is replaced
            // instead of throwing.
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
    return "invalid type: " + found_text(value) + ", expected " + std::string(expected);
}

// The JSON value under KEY, or the error text when the payload cannot give one.
const json* find_value(const Payload& payload, std::string_view command, std::string_view key,
                       std::string& error) {
    // A bytes payload has no keys, so every key read fails with the bytes reason.
    if (std::holds_alternative<BytesPayload>(payload)) {
        error = error_text(command, key, bytes_payload_reason(command, key));
        return nullptr;
    }
    const json& object = std::get<json>(payload);
    // A JSON payload that is not an object is treated as lacking every key.
    if (object.is_object()) {
        auto found = object.find(key);
        if (found != object.end()) {
            return &*found;
        }
    }
    error = error_text(command, key, missing_key_reason(command, key));
    return nullptr;
}

// The value under KEY when IS_TYPE holds for it; EXPECTED names the type in the error.
template <class T>
ArgRead<T> read_typed_arg(const Payload& payload, std::string_view command, std::string_view key,
                          bool (json::*is_type)() const noexcept, std::string_view expected) {
    ArgRead<T> read;
    // On failure find_value has already written read.error, and read.value stays empty.
    const json* value = find_value(payload, command, key, read.error);
    if (value == nullptr) {
        return read;
    }
    // The member pointer lets one template serve is_string and is_number; is_number also accepts
    // integers, which get<double> converts, so 5 reads as 5.0.
    if (!(value->*is_type)()) {
        read.error = error_text(command, key, type_reason(*value, expected));
        return read;
    }
    read.value = value->get<T>();
    return read;
}

}  // namespace

bool is_app_command(std::string_view name) {
    // Only these three command names count as app commands.
    return name == CREATE_TAB_WEBVIEW || name == EVAL_IN_WEBVIEW || name == SEND_NOTIFICATION;
}

ArgRead<std::string> read_string_arg(const Payload& payload, std::string_view command,
                                     std::string_view key) {
    return read_typed_arg<std::string>(payload, command, key, &json::is_string, "a string");
}

ArgRead<double> read_number_arg(const Payload& payload, std::string_view command,
                                std::string_view key) {
    return read_typed_arg<double>(payload, command, key, &json::is_number, "f64");
}

ArgRead<double> read_coordinate_arg(const Payload& payload, std::string_view command,
                                    std::string_view key) {
    ArgRead<double> read = read_number_arg(payload, command, key);
    // The range check runs only after a successful read; the bounds are inclusive, and 40000 fails
    // as "invalid value: integer `40000`, expected ...".
    if (read.value && !(std::isfinite(*read.value) && *read.value >= MIN_WINDOW_COORDINATE &&
                        *read.value <= MAX_WINDOW_COORDINATE)) {
        // This second lookup cannot fail, since the first succeeded; it recovers the JSON value so
        // the message shows it as sent, an integer staying an integer.
        const json& value = *find_value(payload, command, key, read.error);
        read.error = error_text(command, key,
                                "invalid value: " + found_text(value) +
                                    ", expected a window coordinate from -32768 to 32767");
        // Emptying the value is what marks the read as failed to read_args.
        read.value.reset();
    }
    return read;
}

namespace {

// One argument of a command: its key, the reader that checks it and the field it fills.
template <class Args, class T>
struct Field {
    std::string_view key;
    // The signature shared by read_string_arg and read_coordinate_arg, so either can be stored
    // here.
    ArgRead<T> (*read)(const Payload&, std::string_view, std::string_view);
    // The member of Args that receives the value once it is read.
    T Args::*member;
};

// Args is deduced from the member pointer, so the call sites name no types.
template <class Args>
Field<Args, std::string> string_field(std::string_view key, std::string Args::*member) {
    return {key, read_string_arg, member};
}

template <class Args>
Field<Args, double> coordinate_field(std::string_view key, double Args::*member) {
    return {key, read_coordinate_arg, member};
}

// Reads the fields in their order; the first fault is the error.
template <class Args, class... T>
std::variant<Args, std::string> read_args(const Payload& payload, std::string_view command,
                                          const Field<Args, T>&... fields) {
    // Args starts default-constructed; a partly filled struct is never returned.
    Args args;
    std::string error;
    // take stores the field's value, or keeps its error and returns false.
    const auto take = [&](const auto& field) {
        auto read = field.read(payload, command, field.key);
        if (!read.value) {
            error = std::move(read.error);
            return false;
        }
        args.*field.member = std::move(*read.value);
        return true;
    };
    // The && fold runs left to right and short-circuits, so reading stops at the first fault: a
    // missing url is reported while x through height go unchecked.
    if ((take(fields) && ...)) {
        return args;
    }
    return error;
}

}  // namespace

std::variant<CreateTabWebviewArgs, std::string> read_create_tab_webview_args(const Payload& payload) {
    using A = CreateTabWebviewArgs;
    // The field order, label, url, x, y, width, height, decides which fault is reported first.
    return read_args(payload, CREATE_TAB_WEBVIEW, string_field("label", &A::label),
                     string_field("url", &A::url), coordinate_field("x", &A::x),
                     coordinate_field("y", &A::y), coordinate_field("width", &A::width),
                     coordinate_field("height", &A::height));
}

std::variant<EvalInWebviewArgs, std::string> read_eval_in_webview_args(const Payload& payload) {
    using A = EvalInWebviewArgs;
    // The label is checked before js.
    return read_args(payload, EVAL_IN_WEBVIEW, string_field("label", &A::label),
                     string_field("js", &A::js));
}

std::variant<SendNotificationArgs, std::string> read_send_notification_args(const Payload& payload) {
    using A = SendNotificationArgs;
    // The title is checked before body.
    return read_args(payload, SEND_NOTIFICATION, string_field("title", &A::title),
                     string_field("body", &A::body));
}

}  // namespace orvane::commands
