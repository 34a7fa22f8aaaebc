#pragma once

#include <optional>
#include <string>

namespace orvane {

// How long a notification call waits for the notification service to answer.
inline constexpr int NOTIFY_TIMEOUT_MS = 3000;

// Hands a notification to the freedesktop notification service on the session bus, with
// APP_NAME as its sender. Gives nullopt once the service accepted it, or the error text
// (no service on the bus, no bus, no answer within NOTIFY_TIMEOUT_MS). Blocks the calling
// thread until then; callable from any thread, GTK not involved.
std::optional<std::string> send_desktop_notification(const std::string& app_name,
                                                     const std::string& title,
                                                     const std::string& body);

}  // namespace orvane
