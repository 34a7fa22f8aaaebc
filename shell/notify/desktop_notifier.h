#pragma once

#include <functional>
#include <string>

#include "lib/result/result.h"

namespace orvane::notify {

// How long a notification may wait for the session bus, and then for the notification service
// to answer.
inline constexpr int NOTIFY_TIMEOUT_MS = 3000;

// The outcome of one notification: success once the service accepted it, else the error (no
// service on the bus, no bus, no answer within NOTIFY_TIMEOUT_MS).
using NotifyDone = std::function<void(Status outcome)>;

// Hands a notification to the freedesktop notification service on the session bus, with
// APP_NAME as its sender, and returns at once. The D-Bus traffic runs on the notifier's own
// thread, which also calls `done` (when given) with the outcome, so a slow or hung service holds
// no thread of the caller. Callable from any thread; GTK is not involved.
void send_desktop_notification(const std::string& app_name, const std::string& title, const std::string& body,
                               NotifyDone done);

}  // namespace orvane::notify
