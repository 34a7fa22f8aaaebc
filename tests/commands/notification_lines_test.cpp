/*
 * Pins the exact text of the notification request line and the failure text, including that an
 * empty title and body still keep the " - " separator.
 */
#include "native/src/commands/notification_lines.h"

#include <gtest/gtest.h>

namespace orvane::commands {
namespace {

TEST(NotificationLinesTest, RequestLineKeepsSeparatorForEmptyTexts) {
    EXPECT_EQ(notification_request_line("", ""), "📬 收到通知请求:  - ");
    EXPECT_EQ(notification_request_line("标题", "内容"), "📬 收到通知请求: 标题 - 内容");
    EXPECT_EQ(notification_failure_text("ServiceUnknown"), "❌ 通知发送失败: ServiceUnknown");
}

}  // namespace
}  // namespace orvane::commands
