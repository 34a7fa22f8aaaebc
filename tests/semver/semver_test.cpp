/*
 * Round-trips semantic versions. Each valid text must parse into major, minor, patch, pre-release
 * identifiers and build identifiers, then print back byte for byte. Each malformed text must be
 * refused.
 */
#include "lib/semver/semver.h"

#include <gtest/gtest.h>

namespace orvane::semver {
namespace {

// The expected value is given in aggregate order: major, minor, patch, pre-release identifiers,
// build identifiers.
struct ValidCase {
    const char* text;
    SemanticVersion expected;
};

TEST(SemanticVersion, ParsesValidVersionsAndWritesThemBack) {
    // "0A" counts as alphanumeric, so its leading zero is allowed. The build identifier "001"
    // keeps its zeros because build identifiers are kept as text. The last case is the largest
    // 64-bit unsigned value, 2^64 - 1.
    const ValidCase cases[] = {
        {"0.1.0", {0, 1, 0, {}, {}}},
        {"1.2.3", {1, 2, 3, {}, {}}},
        {"10.20.30", {10, 20, 30, {}, {}}},
        {"1.0.0-alpha", {1, 0, 0, {"alpha"}, {}}},
        {"1.0.0-alpha.1", {1, 0, 0, {"alpha", "1"}, {}}},
        {"1.0.0-0.3.7", {1, 0, 0, {"0", "3", "7"}, {}}},
        {"1.0.0-x.7.z.92", {1, 0, 0, {"x", "7", "z", "92"}, {}}},
        {"1.0.0-x-y-z.--", {1, 0, 0, {"x-y-z", "--"}, {}}},
        {"1.0.0-0A.is.legal", {1, 0, 0, {"0A", "is", "legal"}, {}}},
        {"1.0.0-alpha+001", {1, 0, 0, {"alpha"}, {"001"}}},
        {"1.0.0+20130313144700", {1, 0, 0, {}, {"20130313144700"}}},
        {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, {"beta"}, {"exp", "sha", "5114f85"}}},
        {"1.0.0+21AF26D3----117B344092BD", {1, 0, 0, {}, {"21AF26D3----117B344092BD"}}},
        {"18446744073709551615.0.0", {18446744073709551615ULL, 0, 0, {}, {}}},
    };
    for (const ValidCase& c : cases) {
        const auto version = parse_semantic_version(c.text);
        ASSERT_TRUE(version) << c.text;
        EXPECT_EQ(*version, c.expected) << c.text;
        // The exact round trip shows that parsing keeps every identifier as written and drops
        // nothing.
        EXPECT_EQ(to_string(*version), c.text);
    }
}

TEST(SemanticVersion, RefusesMalformedVersions) {
    // Refused here are missing or extra core parts, leading zeros in numbers and numeric
    // pre-release identifiers, surrounding spaces or a "v", empty identifiers, an underscore,
    // non-ASCII build text, a second "+", and 2^64, which is one past the largest value.
    const char* const cases[] = {
        "",
        "1",
        "1.2",
        "1.2.3.4",
        "01.2.3",
        "1.02.3",
        "1.2.03",
        "v1.2.3",
        " 1.2.3",
        "1.2.3 ",
        "1..3",
        "-1.2.3",
        "1.2.-3",
        "1.2.3-",
        "1.2.3+",
        "1.2.3-01",
        "1.2.3-alpha.01",
        "1.2.3-alpha..1",
        "1.2.3-alpha.",
        "1.2.3-al_pha",
        "1.2.3+build..1",
        "1.2.3+b\xC3\xA9",
        "1.2.3+a+b",
        "1.2.3-+b",
        "18446744073709551616.0.0",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(parse_semantic_version(text)) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace orvane::semver
