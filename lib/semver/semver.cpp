#include "lib/semver/semver.h"

#include <algorithm>
#include <limits>

namespace orvane::semver {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

// A numeric part: digits only, no leading zero (except "0" itself), fits in 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty() || !all_digits(text) || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (MAX - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Dot-separated identifiers, each non-empty and made of [0-9A-Za-z-]. Pre-release numeric
// identifiers must not have leading zeros; build identifiers may.
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text, bool pre_release) {
    std::vector<std::string> identifiers;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) {
            return std::nullopt;
        }
        if (pre_release && all_digits(part) && part.size() > 1 && part.front() == '0') {
            return std::nullopt;
        }
        identifiers.emplace_back(part);
        if (dot == std::string_view::npos) {
            return identifiers;
        }
        text.remove_prefix(dot + 1);
    }
}

void append_joined(std::string& out, char lead, const std::vector<std::string>& identifiers) {
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        out += i == 0 ? lead : '.';
        out += identifiers[i];
    }
}

// Moves the identifiers after the first MARK of TEXT into IDENTIFIERS and cuts them off TEXT;
// false when they are malformed. Without a MARK, TEXT is left as it is.
bool split_off_identifiers(std::string_view& text, char mark, bool pre_release,
                           std::vector<std::string>& identifiers) {
    const std::size_t at = text.find(mark);
    if (at == std::string_view::npos) {
        return true;
    }
    auto parsed = parse_identifiers(text.substr(at + 1), pre_release);
    if (!parsed) {
        return false;
    }
    identifiers = std::move(*parsed);
    text = text.substr(0, at);
    return true;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;

    // The build metadata is split off first: it may itself hold a dash.
    if (!split_off_identifiers(text, '+', false, version.build) ||
        !split_off_identifiers(text, '-', true, version.pre_release)) {
        return std::nullopt;
    }

    std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = i < 2 ? text.find('.') : text.size();
        if (dot == std::string_view::npos) {
            return std::nullopt;
        }
        const auto number = parse_number(text.substr(0, dot));
        if (!number) {
            return std::nullopt;
        }
        *parts[i] = *number;
        text.remove_prefix(i < 2 ? dot + 1 : dot);
    }
    return version;
}

std::string to_string(const SemanticVersion& version) {
    std::string out = std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
                      std::to_string(version.patch);
    append_joined(out, '-', version.pre_release);
    append_joined(out, '+', version.build);
    return out;
}

}  // namespace orvane::semver
