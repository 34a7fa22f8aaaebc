#include "native/src/commands/notification_lines.h"

namespace orvane::commands {

std::string notification_request_line(std::string_view title, std::string_view body) {
    return "📬 收到通知请求: " + std::string(title) + " - " + std::string(body);
}

std::string_view notification_platform_line() {
#ifdef _WIN32
    return "🪟 Windows 平台: 准备发送通知";
#else
    return "🖥️ Linux 平台: 准备发送通知";
#endif
}

std::string_view notification_success_line() {
    return "✅ 通知已成功发送";
}

std::string notification_failure_text(std::string_view error) {
    return "❌ 通知发送失败: " + std::string(error);
}

}  // namespace orvane::commands
