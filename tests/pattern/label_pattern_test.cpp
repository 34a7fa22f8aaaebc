/*
 * Tests LabelPattern. compile takes pattern text and fails on a lone trailing backslash, and text
 * returns the text unchanged. matches compares a whole label byte by byte and case-sensitively,
 * with "*" standing for any run of bytes and a backslash making the next character literal.
 */
#include "lib/pattern/label_pattern.h"

#include <string>

#include <gtest/gtest.h>

namespace orvane::pattern {
namespace {

struct MatchCase {
    const char* pattern;
    const char* label;
    bool matches;
};

TEST(LabelPattern, MatchesWholeLabelCaseSensitively) {
    // In C++ source "\\*" is a backslash and a star, so it matches only a literal star, and
    // "a\\\\b" matches a, one backslash, b. "abcbc" matches "a*b*c" because the second star can
    // take "cb".
    const MatchCase cases[] = {
        {"main", "main", true},
        {"main", "Main", false},
        {"main", "main2", false},
        {"main", "xmain", false},
        {"main", "", false},
        {"", "", true},
        {"", "a", false},
        {"tab-*", "tab-", true},
        {"tab-*", "tab-x", true},
        {"tab-*", "tab-5f0c2a3e-8f1e-4b7a-9c2d-0e4b5a6c7d8e", true},
        {"tab-*", "tab", false},
        {"tab-*", "Tab-x", false},
        {"tab-*", "xtab-", false},
        {"*", "", true},
        {"*", "anything", true},
        {"a*a", "a", false},   // the two literal ends may not overlap
        {"a*a", "aa", true},
        {"*-*-*", "a-b", false},
        {"*-*-*", "--", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "acb", false},
        {"a*b*c", "abcbc", true},
        {"**x", "x", true},
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"a\\\\b", "a\\b", true},
        {"?", "?", true},       // only "*" is a wildcard
        {"?", "a", false},
        {"ta\xC3\xA9*", "ta\xC3\xA9-1", true},
    };
    for (const MatchCase& c : cases) {
        const auto pattern = LabelPattern::compile(c.pattern);
        ASSERT_TRUE(pattern) << c.pattern;
        EXPECT_EQ(pattern->text(), c.pattern);
        EXPECT_EQ(pattern->matches(c.label), c.matches) << c.pattern << " vs " << c.label;
    }
}

TEST(LabelPattern, LoneTrailingEscapeDoesNotCompile) {
    EXPECT_FALSE(LabelPattern::compile("tab-\\"));
    EXPECT_FALSE(LabelPattern::compile("\\"));
    // An escaped backslash at the end is complete, so this pattern compiles.
    EXPECT_TRUE(LabelPattern::compile("tab-\\\\"));
}

// Many stars against a long near-miss would explode a backtracking matcher.
TEST(LabelPattern, ManyStarsAgainstLongLabelFinish) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "*a";
    }
    // The pattern has 201 stars, so a label must hold at least 200 a's followed by a b. The all-a
    // label fails only at its end, and appending the b makes it match.
    text += "*b";
    const auto pattern = LabelPattern::compile(text);
    ASSERT_TRUE(pattern);
    EXPECT_FALSE(pattern->matches(std::string(5000, 'a')));
    EXPECT_TRUE(pattern->matches(std::string(5000, 'a') + "b"));
}

}  // namespace
}  // namespace orvane::pattern
