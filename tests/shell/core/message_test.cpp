/*
 * Tests read_call_message, which gives one of three results. It drops a message whose key differs
 * from the expected one. It rejects a faulty message with an error text. Otherwise it reads the
 * command name, the arguments and whether a byte payload came. The key is checked before size,
 * depth or JSON.
 */
#include <gtest/gtest.h>

#include "shell/core/message.h"

namespace {

using namespace orvane::shell;

const std::string KEY = "k3y";

// For example, nested(3) gives "[[[1]]]".
std::string nested(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(CallMessage, DroppedWithoutTheRightKey) {
    // Key comparison is exact: case, a trailing space and an empty key all count as different.
    for (const char* key : {"", "other", "k3y ", "K3Y"}) {
        EXPECT_TRUE(std::holds_alternative<DroppedMessage>(read_call_message(key, R"({"cmd":"x"})", KEY))) << key;
    }
    // The key decides before anything else is looked at.
    EXPECT_TRUE(std::holds_alternative<DroppedMessage>(read_call_message("", std::string(MAX_MESSAGE_BYTES + 1, ' '), KEY)));
    // An oversized or very deep message with the wrong key is still only dropped, which shows the
    // key is checked first.
    EXPECT_TRUE(std::holds_alternative<DroppedMessage>(read_call_message("", nested(100000), KEY)));
}

TEST(CallMessage, WithTheRightKeyEveryFaultIsAnsweredWithAnError) {
    // Depth counts the outer object as 1 and args as 2, so MAX_MESSAGE_DEPTH - 2 arrays reach
    // exactly the limit and pass, while one more array goes past it and is rejected.
    const std::string deep_args = R"({"cmd":"plugin:event|emit","args":{"event":"qj-tab-url","payload":)" +
                                  nested(MAX_MESSAGE_DEPTH - 2) + "}}";
    const std::string too_deep_args = R"({"cmd":"plugin:event|emit","args":{"event":"qj-tab-url","payload":)" +
                                      nested(MAX_MESSAGE_DEPTH - 1) + "}}";
    struct Case {
        std::string text;
        std::string error;  // empty: the call is read
    };
    // 1e400 overflows a double, and a 0xff byte is not UTF-8, so both count as invalid JSON. "[]"
    // and "123" are valid JSON but not objects. A non-string "cmd" counts as missing. Bytes must
    // be integers from 0 to 255, so 2^32 is refused rather than wrapped.
    const Case cases[] = {
        {std::string(MAX_MESSAGE_BYTES + 1, ' '), "invalid call: the message is larger than 67108864 bytes"},
        {nested(80000), "invalid call: the message nests deeper than 128 levels"},
        {too_deep_args, "invalid call: the message nests deeper than 128 levels"},
        {deep_args, ""},
        // Brackets inside strings are text, not nesting.
        {R"({"cmd":"x","args":{"s":")" + std::string(1000, '[') + R"("}})", ""},
        {"not json", "invalid call: the message is not valid JSON"},
        {R"({"cmd":"x","args":1e400})", "invalid call: the message is not valid JSON"},
        {"\"\xff\"", "invalid call: the message is not valid JSON"},
        {"[]", "invalid call: the message is not a JSON object"},
        {"123", "invalid call: the message is not a JSON object"},
        {"{}", "invalid call: the command name is missing"},
        {R"({"cmd":5})", "invalid call: the command name is missing"},
        {R"({"cmd":null})", "invalid call: the command name is missing"},
        {R"({"cmd":"x","bytes":"ab"})", "invalid call: bytes must be an array"},
        {R"({"cmd":"x","bytes":[1,256]})", "invalid call: bytes must be numbers from 0 to 255"},
        {R"({"cmd":"x","bytes":[1,4294967296]})", "invalid call: bytes must be numbers from 0 to 255"},
        {R"({"cmd":"x","bytes":[-1]})", "invalid call: bytes must be numbers from 0 to 255"},
    };
    for (const auto& c : cases) {
        const auto read = read_call_message(KEY, c.text, KEY);
        // Failure output is cut to 80 characters because some inputs are tens of megabytes.
        const std::string shown = c.text.substr(0, 80);
        if (c.error.empty()) {
            EXPECT_TRUE(std::holds_alternative<CallMessage>(read)) << shown;
        } else {
            ASSERT_TRUE(std::holds_alternative<RejectedMessage>(read)) << shown;
            EXPECT_EQ(std::get<RejectedMessage>(read).error, c.error) << shown;
        }
    }
}

TEST(CallMessage, UnpairedSurrogatesReadAsReplacementCharacters) {
    struct Case {
        const char* escaped;
        const char* read;
    };
    // Each unpaired surrogate escape reads as U+FFFD, EF BF BD in UTF-8. A valid high-low pair
    // reads as one four-byte character.
    const Case cases[] = {
        {R"(\ud800)", "\xEF\xBF\xBD"},
        {R"(\uDC00x)", "\xEF\xBF\xBDx"},
        {R"(a\ud83d)", "a\xEF\xBF\xBD"},
        {R"(\ud83d\ud83d\ude00)", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {R"(\ude00\ud83d)", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {R"(\ud83d\u0041)", "\xEF\xBF\xBD" "A"},
        {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
        // An escaped backslash followed by "ud800" is plain text.
        {R"(\\ud800)", "\\ud800"},
    };
    for (const auto& c : cases) {
        // Each case also places a lone surrogate in a second key, so replacement is checked in
        // more than one value.
        const std::string text = std::string(R"({"cmd":"x","args":{"text":")") + c.escaped + R"(","k":"\ud800"}})";
        const auto read = read_call_message(KEY, text, KEY);
        ASSERT_TRUE(std::holds_alternative<CallMessage>(read)) << c.escaped;
        const auto& args = std::get<CallMessage>(read).args;
        EXPECT_EQ(args["text"], c.read) << c.escaped;
        EXPECT_EQ(args["k"], "\xEF\xBF\xBD") << c.escaped;
    }
    // In the command name too.
    const auto read = read_call_message(KEY, R"({"cmd":"plugin:event|emit\udfff"})", KEY);
    ASSERT_TRUE(std::holds_alternative<CallMessage>(read));
    EXPECT_EQ(std::get<CallMessage>(read).name, "plugin:event|emit\xEF\xBF\xBD");
}

TEST(CallMessage, ReadsNameArgumentsAndBytes) {
    auto read = read_call_message(KEY, R"({"cmd":"eval_in_webview","args":{"label":"tab-1","js":"1"}})", KEY);
    ASSERT_TRUE(std::holds_alternative<CallMessage>(read));
    const auto& call = std::get<CallMessage>(read);
    EXPECT_EQ(call.name, "eval_in_webview");
    EXPECT_EQ(call.args["label"], "tab-1");
    // bytes_payload is false when the message has no "bytes" field.
    EXPECT_FALSE(call.bytes_payload);

    read = read_call_message(KEY, R"({"cmd":"send_notification","bytes":[0,255]})", KEY);
    ASSERT_TRUE(std::holds_alternative<CallMessage>(read));
    EXPECT_TRUE(std::get<CallMessage>(read).bytes_payload);

    read = read_call_message(KEY, R"({"cmd":"x"})", KEY);
    ASSERT_TRUE(std::holds_alternative<CallMessage>(read));
    // When "args" is absent, args is still an empty object, so handlers can look up keys without
    // checking the type.
    EXPECT_TRUE(std::get<CallMessage>(read).args.is_object());
}

}  // namespace
