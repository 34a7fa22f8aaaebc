// Which inputs the parser refuses, and the description it gives for each.
#include <gtest/gtest.h>

#include <string>

#include "lib/url/url.h"

namespace {

using orvane::url::ParseError;

// One refusal to check: the text to parse, an optional base parsed first on its own, and the error
// kind and description the parser must report.
struct ErrorCase {
  std::string input;
  const char* base;  // null: parsed as an absolute address
  ParseError error;
  const char* description;
};

TEST(UrlErrors, EachRefusalHasItsKindAndDescription) {
  const ErrorCase cases[] = {
      {"example.com", nullptr, ParseError::RelativeUrlWithoutBase, "relative URL without a base"},
      {"", nullptr, ParseError::RelativeUrlWithoutBase, "relative URL without a base"},
      {"path", "mailto:someone@example.com", ParseError::RelativeUrlWithOpaqueBase,
       "relative URL with a cannot-be-a-base base"},
      {"http://", nullptr, ParseError::EmptyHost, "empty host"},
      {"https://user@/path", nullptr, ParseError::EmptyHost, "empty host"},
      {"http://:80/", nullptr, ParseError::EmptyHost, "empty host"},
      {"https://%C2%AD/", nullptr, ParseError::EmptyHost, "empty host"},
      {"https://exa mple.com/", nullptr, ParseError::InvalidDomainName, "invalid international domain name"},
      {"https://ex%25ample.com/", nullptr, ParseError::InvalidDomainName, "invalid international domain name"},
      {"https://a\u200db.com/", nullptr, ParseError::InvalidDomainName, "invalid international domain name"},
      {"http://example.com:65536/", nullptr, ParseError::InvalidPort, "invalid port number"},
      {"http://example.com:8o/", nullptr, ParseError::InvalidPort, "invalid port number"},
      {"http://256.1.1.1/", nullptr, ParseError::InvalidIpv4Address, "invalid IPv4 address"},
      {"http://1.2.3.4.5/", nullptr, ParseError::InvalidIpv4Address, "invalid IPv4 address"},
      {"http://0x1g.0x10/", nullptr, ParseError::InvalidIpv4Address, "invalid IPv4 address"},
      {"http://[::1/", nullptr, ParseError::InvalidIpv6Address, "invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, ParseError::InvalidIpv6Address, "invalid IPv6 address"},
      {"foo://ex<ample/", nullptr, ParseError::InvalidDomainCharacter, "invalid domain character"},
  };
  // Each case builds its own base, so a base from one row never carries into the next.
  for (const ErrorCase& test : cases) {
    // Stays empty when the row has no base, so the input is parsed below with nullptr.
    std::optional<orvane::url::ParseResult> base;
    if (test.base != nullptr) {
      base = orvane::url::parse(test.base);
      // A base that fails to parse stops the whole test, since the row would then say nothing
      // about the input.
      ASSERT_TRUE(base->ok()) << test.base;
    }
    const orvane::url::ParseResult result = orvane::url::parse(test.input, base ? &base->value() : nullptr);
    // The streamed message is built only when the assertion fails, that is when the input parsed,
    // so value() is there to print.
    ASSERT_FALSE(result.ok()) << test.input << " parsed as " << result.value().href();
    EXPECT_EQ(result.error(), test.error) << test.input;
    // The wording is checked apart from the kind, so two kinds that share or swap a description
    // are caught.
    EXPECT_EQ(orvane::url::describe(result.error()), test.description) << test.input;
  }
}

// Bytes that are not UTF-8 read as U+FFFD, as a browser reads them.
TEST(UrlErrors, InvalidUtf8IsReadAsReplacementCharacters) {
  // When ok is false the input must be refused and href is ignored. When ok is true, href is the
  // serialized result, with each replacement character percent-encoded as %EF%BF%BD.
  struct Case {
    std::string input;
    bool ok;
    const char* href;
  } const cases[] = {
      {"http://example.com/\xff\xfe?\xc3#\xe2\x82", true,
       "http://example.com/%EF%BF%BD%EF%BF%BD?%EF%BF%BD#%EF%BF%BD"},
      {"foo:\xed\xa0\x80", true, "foo:%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      {"http://exa\xffmple.com/", false, ""},
  };
  for (const Case& test : cases) {
    const orvane::url::ParseResult result = orvane::url::parse(test.input);
    // The href is printed on failure to identify the row; for the refused host it is empty.
    ASSERT_EQ(result.ok(), test.ok) << test.href;
    if (test.ok) {
      EXPECT_EQ(result.value().href(), test.href);
    }
  }
}

}  // namespace
