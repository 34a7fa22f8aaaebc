// IPv4 and IPv6 host addresses: parsing in the forms browsers accept, and serialising.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Whether an ASCII domain's last label is a number, so that the domain must be an IPv4 address.
bool ends_in_a_number(std::string_view domain);

// Up to four dot-separated decimal, octal ("0" prefix) or hex ("0x" prefix) parts; the last part
// fills the bytes the others leave.
std::optional<std::uint32_t> parse_ipv4(std::string_view domain);
std::string serialise_ipv4(std::uint32_t address);

// The text between the brackets.
std::optional<Ipv6Address> parse_ipv6(std::u32string_view input);
// Lower-case hex pieces, the first longest run of two or more zero pieces written as "::".
std::string serialise_ipv6(const Ipv6Address& address);

}  // namespace orvane::url::detail
