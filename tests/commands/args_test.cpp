/*
 * Checks the argument readers of the three app commands. Each reader turns a JSON or bytes payload
 * into its argument struct, or into one error string naming the first bad key, the command and a
 * reason. A dispatch helper picks the reader by command name, so one table of cases covers all
 * three commands. Small JSON helpers derive each faulty payload from one valid rectangle payload.
 * Further tests check a successful read of every field, the accepted coordinate edges, and that
 * is_app_command accepts only the exact command names.
 */
#include "native/src/commands/args.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane::commands {
namespace {

using nlohmann::json;

// The error text of a read, or "" when it succeeded.
template <class Args>
std::string error_of(const std::variant<Args, std::string>& result) {
    // Reduces a reader's variant to its error text so that each case compares one string. A
    // successful read gives "", which no expected error equals, so a fault the reader fails to
    // report shows up as a mismatch.
    return std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : "";
}

// Any command other than the first two named ones goes to the notification reader, so a case with
// a misspelled command is read as send_notification rather than failing on its own.
std::string read_error(std::string_view command, const Payload& payload) {
    if (command == CREATE_TAB_WEBVIEW) return error_of(read_create_tab_webview_args(payload));
    if (command == EVAL_IN_WEBVIEW) return error_of(read_eval_in_webview_args(payload));
    return error_of(read_send_notification_args(payload));
}

// A payload that reads without error. It mixes integers and fractions (0, 40.5, 800, 600.25) so
// that the tests below can check that both kinds are taken as numbers.
const json CREATE_OK = {{"label", "tab-1"}, {"url", "https://example.com/"},
                        {"x", 0}, {"y", 40.5}, {"width", 800}, {"height", 600.25}};

// Takes the base by value, so CREATE_OK is never changed and nested calls each build on a fresh
// copy. A missing key is added and a present one is replaced.
json with(json base, const std::string& key, json value) {
    base[key] = std::move(value);
    return base;
}

// Also works on a copy; erasing a key that is not there leaves the copy as it was.
json without(json base, const std::string& key) {
    base.erase(key);
    return base;
}

// Payload holds either JSON or bytes, so one table can mix both kinds of input.
struct ErrorCase {
    std::string_view command;
    Payload payload;
    std::string expected;
};

// Every expected text has the form "invalid args `key` for command `name`: " followed by a reason:
// a missing key, a wrong type, or a value out of range.
TEST(ArgsTest, FirstFaultIsReportedWithItsReason) {
    // Several cases pin the reading order. With width 1e300 and y -32769, y is reported because it
    // is read first. A JSON array or JSON null reports the first key as missing.
    const std::vector<ErrorCase> cases = {
        {CREATE_TAB_WEBVIEW, without(CREATE_OK, "label"),
         "invalid args `label` for command `create_tab_webview`: "
         "command create_tab_webview missing required key label"},
        {CREATE_TAB_WEBVIEW, without(CREATE_OK, "height"),
         "invalid args `height` for command `create_tab_webview`: "
         "command create_tab_webview missing required key height"},
        // x is the first fault; the later y (null) and missing width are never read.
        {CREATE_TAB_WEBVIEW, without(with(with(CREATE_OK, "x", "12"), "y", nullptr), "width"),
         "invalid args `x` for command `create_tab_webview`: "
         "invalid type: string \"12\", expected f64"},
        {CREATE_TAB_WEBVIEW, with(CREATE_OK, "width", nullptr),
         "invalid args `width` for command `create_tab_webview`: invalid type: null, expected f64"},
        {CREATE_TAB_WEBVIEW, with(CREATE_OK, "height", true),
         "invalid args `height` for command `create_tab_webview`: "
         "invalid type: boolean `true`, expected f64"},
        {CREATE_TAB_WEBVIEW, with(CREATE_OK, "y", json::array({1})),
         "invalid args `y` for command `create_tab_webview`: invalid type: sequence, expected f64"},
        {CREATE_TAB_WEBVIEW, with(CREATE_OK, "url", 3),
         "invalid args `url` for command `create_tab_webview`: "
         "invalid type: integer `3`, expected a string"},
        // Rectangle numbers beyond a window coordinate, checked in reading order.
        {CREATE_TAB_WEBVIEW, with(CREATE_OK, "x", 1e20),
         "invalid args `x` for command `create_tab_webview`: "
         "invalid value: floating point `1e+20`, expected a window coordinate from -32768 to 32767"},
        {CREATE_TAB_WEBVIEW, with(with(CREATE_OK, "width", 1e300), "y", -32769),
         "invalid args `y` for command `create_tab_webview`: "
         "invalid value: integer `-32769`, expected a window coordinate from -32768 to 32767"},
        {CREATE_TAB_WEBVIEW, with(CREATE_OK, "width", 1e300),
         "invalid args `width` for command `create_tab_webview`: "
         "invalid value: floating point `1e+300`, expected a window coordinate from -32768 to 32767"},
        {CREATE_TAB_WEBVIEW, with(CREATE_OK, "height", 32767.5),
         "invalid args `height` for command `create_tab_webview`: "
         "invalid value: floating point `32767.5`, expected a window coordinate from -32768 to 32767"},
        {CREATE_TAB_WEBVIEW, with(CREATE_OK, "height", std::numeric_limits<double>::infinity()),
         "invalid args `height` for command `create_tab_webview`: "
         "invalid value: floating point `inf`, expected a window coordinate from -32768 to 32767"},
        {CREATE_TAB_WEBVIEW, with(CREATE_OK, "x", std::numeric_limits<double>::quiet_NaN()),
         "invalid args `x` for command `create_tab_webview`: "
         "invalid value: floating point `nan`, expected a window coordinate from -32768 to 32767"},
        {CREATE_TAB_WEBVIEW, BytesPayload{{1, 2, 3}},
         "invalid args `label` for command `create_tab_webview`: command create_tab_webview "
         "expected a value for key label but the IPC call used a bytes payload"},
        // A payload that is not an object has none of the keys.
        {CREATE_TAB_WEBVIEW, json::array({"tab-1", "https://example.com/"}),
         "invalid args `label` for command `create_tab_webview`: "
         "command create_tab_webview missing required key label"},
        {EVAL_IN_WEBVIEW, json{{"label", "tab-1"}},
         "invalid args `js` for command `eval_in_webview`: "
         "command eval_in_webview missing required key js"},
        {EVAL_IN_WEBVIEW, json{{"label", 1.5}, {"js", "1"}},
         "invalid args `label` for command `eval_in_webview`: "
         "invalid type: floating point `1.5`, expected a string"},
        {EVAL_IN_WEBVIEW, BytesPayload{},
         "invalid args `label` for command `eval_in_webview`: command eval_in_webview "
         "expected a value for key label but the IPC call used a bytes payload"},
        {SEND_NOTIFICATION, json{{"title", "t"}, {"body", json::object()}},
         "invalid args `body` for command `send_notification`: "
         "invalid type: map, expected a string"},
        {SEND_NOTIFICATION, json{{"title", nullptr}, {"body", "b"}},
         "invalid args `title` for command `send_notification`: "
         "invalid type: null, expected a string"},
        {SEND_NOTIFICATION, json(nullptr),
         "invalid args `title` for command `send_notification`: "
         "command send_notification missing required key title"},
    };
    // A bytes payload has no JSON dump, so the failure message shows it as <bytes>.
    for (const auto& c : cases) {
        const std::string shown = std::holds_alternative<json>(c.payload)
                                      ? std::get<json>(c.payload).dump()
                                      : std::string("<bytes>");
        // Printing the command and the payload on failure tells which row of the table went wrong.
        EXPECT_EQ(read_error(c.command, c.payload), c.expected) << c.command << " " << shown;
    }
}

// With a valid payload every field must come back as given. The integer -12 for x must come back
// as the double -12.0.
TEST(ArgsTest, ReadsAllArgumentsAndTakesIntegersAsNumbers) {
    const auto create = read_create_tab_webview_args(with(CREATE_OK, "x", -12));
    ASSERT_TRUE(std::holds_alternative<CreateTabWebviewArgs>(create)) << error_of(create);
    const auto& args = std::get<CreateTabWebviewArgs>(create);
    EXPECT_EQ(args.label, "tab-1");
    EXPECT_EQ(args.url, "https://example.com/");
    EXPECT_EQ(args.x, -12.0);
    EXPECT_EQ(args.y, 40.5);
    EXPECT_EQ(args.width, 800.0);
    EXPECT_EQ(args.height, 600.25);
    // The ends of the coordinate range, and zero and negative sizes, pass unchanged.
    const json edges = with(with(with(with(CREATE_OK, "x", -32768), "y", 32767.0), "width", 0), "height", -5);
    // Each with() call copies its input, so the final payload carries all four edits at once.
    // -32768 and 32767 are exactly the inclusive ends of the range rejected above.
    const auto edge = read_create_tab_webview_args(edges);
    ASSERT_TRUE(std::holds_alternative<CreateTabWebviewArgs>(edge)) << error_of(edge);
    EXPECT_EQ(std::get<CreateTabWebviewArgs>(edge).x, -32768.0);
    EXPECT_EQ(std::get<CreateTabWebviewArgs>(edge).y, 32767.0);
    EXPECT_EQ(std::get<CreateTabWebviewArgs>(edge).height, -5.0);

    // The unknown key "extra" is ignored and an empty js string is accepted, so the reader neither
    // rejects extra keys nor requires non-empty text.
    const auto eval = read_eval_in_webview_args(json{{"label", "main"}, {"js", ""}, {"extra", 1}});
    ASSERT_TRUE(std::holds_alternative<EvalInWebviewArgs>(eval)) << error_of(eval);
    EXPECT_EQ(std::get<EvalInWebviewArgs>(eval).label, "main");
    EXPECT_EQ(std::get<EvalInWebviewArgs>(eval).js, "");

    // A non-ASCII title comes back as the same UTF-8 text, and an empty body is accepted.
    const auto notify = read_send_notification_args(json{{"title", "标题"}, {"body", ""}});
    ASSERT_TRUE(std::holds_alternative<SendNotificationArgs>(notify)) << error_of(notify);
    EXPECT_EQ(std::get<SendNotificationArgs>(notify).title, "标题");
}

// Matching is exact: a change of case, a leading or trailing space, the empty name and a
// plugin-style name are all rejected.
TEST(ArgsTest, OnlyTheExactCommandNamesAreAppCommands) {
    const std::vector<std::pair<std::string_view, bool>> cases = {
        {"create_tab_webview", true}, {"eval_in_webview", true}, {"send_notification", true},
        {"Create_tab_webview", false}, {"SEND_NOTIFICATION", false}, {"eval_in_webview ", false},
        {" send_notification", false}, {"", false}, {"plugin:window|set_focus", false},
    };
    for (const auto& [name, expected] : cases) {
        // The quotes around the name make leading and trailing spaces visible in the failure
        // message.
        EXPECT_EQ(is_app_command(name), expected) << "'" << name << "'";
    }
}

}  // namespace
}  // namespace orvane::commands
