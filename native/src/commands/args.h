#pragma once

// Reading the named arguments of the three application commands.
//
// Every reader gives the value or the full error text the page receives:
//   "invalid args `KEY` for command `NAME`: " + reason
// with these reasons:
//   key missing (or the payload is JSON but not an object)
//       "command NAME missing required key KEY"
//   value of another JSON type
//       "invalid type: FOUND, expected EXPECTED"
//       FOUND:    null | boolean `true` | integer `3` | floating point `1.5`
//                 | string "text" (JSON-escaped) | sequence | map | byte array
//       EXPECTED: a string | f64
//   raw bytes instead of JSON
//       "command NAME expected a value for key KEY but the IPC call used a bytes payload"
//   a rectangle number that is not finite or not a window coordinate
//       "invalid value: FOUND, expected a window coordinate from -32768 to 32767"
//
// A number accepts any JSON number (integers become doubles); a string only a JSON string. The
// four numbers of a rectangle must besides lie in the range of an X11 window coordinate: the
// shell turns them into integer widget positions and sizes, which a larger value overflows.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "native/src/commands/payload.h"

namespace orvane::commands {

inline constexpr std::string_view CREATE_TAB_WEBVIEW = "create_tab_webview";
inline constexpr std::string_view EVAL_IN_WEBVIEW = "eval_in_webview";
inline constexpr std::string_view SEND_NOTIFICATION = "send_notification";

// True exactly for the three application command names, compared byte for byte.
bool is_app_command(std::string_view name);

// One argument read: the value, or the error text for the page.
template <class T>
struct ArgRead {
    std::optional<T> value;
    std::string error;
};

ArgRead<std::string> read_string_arg(const Payload& payload, std::string_view command,
                                     std::string_view key);
ArgRead<double> read_number_arg(const Payload& payload, std::string_view command,
                                std::string_view key);
ArgRead<double> read_coordinate_arg(const Payload& payload, std::string_view command,
                                    std::string_view key);

inline constexpr double MIN_WINDOW_COORDINATE = -32768;
inline constexpr double MAX_WINDOW_COORDINATE = 32767;

struct CreateTabWebviewArgs {
    std::string label;
    std::string url;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct EvalInWebviewArgs {
    std::string label;
    std::string js;
};

struct SendNotificationArgs {
    std::string title;
    std::string body;
};

// Each reads its keys in order (label, url, x, y, width, height / label, js / title, body);
// the first fault ends reading and is returned as the error text.
std::variant<CreateTabWebviewArgs, std::string> read_create_tab_webview_args(const Payload& payload);
std::variant<EvalInWebviewArgs, std::string> read_eval_in_webview_args(const Payload& payload);
std::variant<SendNotificationArgs, std::string> read_send_notification_args(const Payload& payload);

}  // namespace orvane::commands
