#include <gtest/gtest.h>

#include "core/message.h"

namespace {

using namespace orvane::shell;

const std::string KEY = "k3y";

TEST(CallMessage, DroppedWithoutTheRightKey) {
    for (const char* text : {"not json", "[]", "123", "{}", R"({"key":1,"cmd":"x"})", R"({"key":"other","cmd":"x"})",
                             R"({"cmd":"plugin:event|emit"})"}) {
        EXPECT_TRUE(std::holds_alternative<DroppedMessage>(read_call_message(text, KEY))) << text;
    }
    EXPECT_TRUE(std::holds_alternative<DroppedMessage>(read_call_message(std::string(MAX_MESSAGE_BYTES + 1, ' '), KEY)));
}

TEST(CallMessage, RejectedWhenTheRestIsUnusable) {
    for (const char* text : {R"({"key":"k3y"})", R"({"key":"k3y","cmd":5})", R"({"key":"k3y","cmd":"x","bytes":"ab"})",
                             R"({"key":"k3y","cmd":"x","bytes":[1,256]})"}) {
        EXPECT_TRUE(std::holds_alternative<RejectedMessage>(read_call_message(text, KEY))) << text;
    }
}

TEST(CallMessage, ReadsNameArgumentsAndBytes) {
    auto read = read_call_message(R"({"key":"k3y","cmd":"eval_in_webview","args":{"label":"tab-1","js":"1"}})", KEY);
    ASSERT_TRUE(std::holds_alternative<CallMessage>(read));
    const auto& call = std::get<CallMessage>(read);
    EXPECT_EQ(call.name, "eval_in_webview");
    EXPECT_EQ(call.args["label"], "tab-1");
    EXPECT_FALSE(call.bytes_payload);

    read = read_call_message(R"({"key":"k3y","cmd":"send_notification","bytes":[0,255]})", KEY);
    ASSERT_TRUE(std::holds_alternative<CallMessage>(read));
    EXPECT_TRUE(std::get<CallMessage>(read).bytes_payload);

    read = read_call_message(R"({"key":"k3y","cmd":"x"})", KEY);
    ASSERT_TRUE(std::holds_alternative<CallMessage>(read));
    EXPECT_TRUE(std::get<CallMessage>(read).args.is_object());
}

}  // namespace
