/*
 * Tests the readers of call arguments. These cover the event-name check, string and finite-number
 * lookups that treat a wrong type as absent, the missing-argument error text, and reading event
 * targets with matching them against a view and window label.
 */
#include "shell/core/call_args.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace orvane::shell;
using json = nlohmann::json;

TEST(CallArgs, EventNames) {
    // Accepted names use letters, digits and '-', ':', '/', '_'. Empty names, spaces, dots,
    // non-ASCII, control characters, angle brackets and quotes are refused.
    for (const char* name : {"a", "qj-tab-url", "tauri://focus", "x_1:y/z", "Z9"}) {
        EXPECT_TRUE(is_event_name(name)) << name;
    }
    for (const char* name : {"", " ", "a b", "a.b", "é", "a\nb", "<script>", "a\"b"}) {
        EXPECT_FALSE(is_event_name(name)) << name;
    }
}

TEST(CallArgs, WrongTypesCountAsMissing) {
    // string_arg gives a pointer or nullptr: nullptr when the key is absent, the value is not a
    // string, or args is not an object.
    const json args = {{"label", "tab-1"}, {"n", 3}, {"s", "3"}, {"o", {{"x", 1.5}}}};
    ASSERT_NE(string_arg(args, "label"), nullptr);
    EXPECT_EQ(*string_arg(args, "label"), "tab-1");
    EXPECT_EQ(string_arg(args, "n"), nullptr);
    EXPECT_EQ(string_arg(args, "absent"), nullptr);
    EXPECT_EQ(string_arg(json::array({"label"}), "label"), nullptr);
    EXPECT_EQ(finite_number(args, "n"), 3.0);
    // finite_number takes JSON numbers only, so the string "3" is refused, as are infinity and
    // NaN.
    EXPECT_EQ(finite_number(args, "s"), std::nullopt);
    EXPECT_EQ(finite_number(args.at("o"), "x"), 1.5);
    EXPECT_EQ(finite_number(json{{"x", std::numeric_limits<double>::infinity()}}, "x"), std::nullopt);
    EXPECT_EQ(finite_number(json{{"x", std::numeric_limits<double>::quiet_NaN()}}, "x"), std::nullopt);
    // The error text names the argument and the command in backticks.
    EXPECT_EQ(missing_arg_text("label", "plugin:webview|webview_show"),
              "invalid args `label` for command `plugin:webview|webview_show`: missing or not of the expected type");
}

TEST(CallArgs, EventTargets) {
    struct Case {
        json target;
        bool readable;
        bool names_view_tab1;     // the view "tab-1" of the window "main"
        bool names_window_main;   // the view "main" of the window "main"
    };
    // A bare string matches by label, so "main" names both the view "main" and the window "main".
    // "Window" names every view of that window. "Webview" names only the view. "WebviewWindow"
    // "main" names only the view labelled "main". A missing or non-string label, an unknown or
    // absent kind, and non-object values are unreadable.
    const Case cases[] = {
        {"tab-1", true, true, false},
        {"main", true, true, true},
        {{{"kind", "Any"}}, true, true, true},
        {{{"kind", "AnyLabel"}, {"label", "main"}}, true, true, true},
        {{{"kind", "Webview"}, {"label", "tab-1"}}, true, true, false},
        {{{"kind", "WebviewWindow"}, {"label", "main"}}, true, false, true},
        {{{"kind", "Window"}, {"label", "main"}}, true, true, true},
        {{{"kind", "Window"}, {"label", "tab-1"}}, true, false, false},
        {{{"kind", "Webview"}}, false, false, false},
        {{{"kind", "Webview"}, {"label", 1}}, false, false, false},
        {{{"kind", "Other"}, {"label", "main"}}, false, false, false},
        {{{"label", "main"}}, false, false, false},
        {42, false, false, false},
        {nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        const auto target = read_event_target(c.target);
        ASSERT_EQ(target.has_value(), c.readable) << c.target.dump();
        // Unreadable targets have nothing to match, so their expected flags are never checked.
        if (!target) continue;
        EXPECT_EQ(target->names("tab-1", "main"), c.names_view_tab1) << c.target.dump();
        EXPECT_EQ(target->names("main", "main"), c.names_window_main) << c.target.dump();
    }
}

}  // namespace
