#pragma once

// The standard-output lines that send_notification writes, in the order they are written:
// the request line, the platform line, then the success line or the failure text.

#include <string>
#include <string_view>

namespace orvane::commands {

// "📬 收到通知请求: " + title + " - " + body
std::string notification_request_line(std::string_view title, std::string_view body);

// Names the platform this build runs on.
std::string_view notification_platform_line();

std::string_view notification_success_line();

// "❌ 通知发送失败: " + error; written as a line and also answered to the page as the error.
std::string notification_failure_text(std::string_view error);

}  // namespace orvane::commands
