#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::pattern {

// A wildcard pattern for window and web view labels, compiled once.
//
// Syntax: "*" stands for any run of bytes (the empty run included); "\" makes the next
// character stand for itself (so "\*" is a literal star and "\\" a literal backslash);
// every other character stands for itself. A pattern matches the whole label, byte for
// byte, so upper and lower case are distinct.
class LabelPattern {
public:
    // Fails only for a pattern that ends in a lone "\".
    static std::optional<LabelPattern> compile(std::string_view text);

    bool matches(std::string_view label) const;

    // The pattern as it was written.
    const std::string& text() const { return m_text; }

    bool operator==(const LabelPattern& other) const { return m_text == other.m_text; }

private:
    LabelPattern() = default;

    std::string m_text;
    // The literal runs between the stars: one run for a pattern without a star, otherwise
    // one more than there are stars (runs before the first and after the last star may be
    // empty).
    std::vector<std::string> m_runs;
};

}  // namespace orvane::pattern
