#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::semver {

// A semantic version (SemVer 2.0.0): MAJOR.MINOR.PATCH[-PRE.RELEASE][+BUILD.METADATA].
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // identifiers between "-" and "+", in order
    std::vector<std::string> build;        // identifiers after "+", in order

    bool operator==(const SemanticVersion&) const = default;
};

// Strict parse of the whole text. Refuses: leading zeros in the three numbers and in numeric
// pre-release identifiers, numbers that do not fit in 64 bits, empty identifiers, characters
// outside [0-9A-Za-z-] in identifiers, and anything before or after the version.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// The canonical text; parse_semantic_version(to_string(v)) == v.
std::string to_string(const SemanticVersion& version);

}  // namespace orvane::semver
