#include "commands/notification_lines.h"

namespace orvane {

std::string notification_request_line(std::string_view title, std::string_view body) {
    std::string line = "📬 收到通知请求: ";
    line += title;
    line += " - ";
    line += body;
    return line;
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
    std::string text = "❌ 通知发送失败: ";
    text += error;
    return text;
}

}  // namespace orvane
