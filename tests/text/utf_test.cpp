// The conversions every reader of outside text goes through: they never fail, and each piece
// of ill-formed input becomes exactly one U+FFFD.
#include "lib/text/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::text {
namespace {

TEST(Utf16ToUtf8, ConvertsExactlyAndReplacesUnpairedSurrogates) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"", ""},
      {u"plain 文字", "plain 文字"},
      {u"😀x", "😀x"},                                                  // a surrogate pair
      {u"a\xD800" u"b", "a\uFFFDb"},                                    // lone high surrogate
      {u"a\xDC00", "a\uFFFD"},                                          // lone low surrogate
      {u"z\xDBFF", "z\uFFFD"},                                          // high surrogate at the end
      {u"\xDE00\xD83D", "\uFFFD\uFFFD"},                                // a pair in the wrong order
      {u"\xD83D\xD83D\xDE00", "\uFFFD\U0001F600"},                      // unpaired, then a pair
      {std::u16string(u"x\0y", 3), std::string("x\0y", 3)},             // NUL is an ordinary unit
  };
  for (const auto& [units, utf8] : cases) {
    EXPECT_EQ(utf16_to_utf8_lossy(units), utf8);
    EXPECT_EQ(encode_utf8(decode_utf16(units)), utf8);
  }
}

TEST(Utf8Decoding, OneReplacementForEachMaximalIllFormedSubsequence) {
  const std::pair<std::string, std::string> cases[] = {
      {"ok 文字 \uFFFD \U0001F600", "ok 文字 \uFFFD \U0001F600"},
      {"a\xff" "b", "a\uFFFDb"},
      {"\x80\xbf", "\uFFFD\uFFFD"},                      // continuation bytes alone
      {"\xe6\x96", "\uFFFD"},                            // truncated at the end
      {"\xe6\x96" "A", "\uFFFDA"},                       // truncated before ASCII
      {"\xf0\x9f\x98", "\uFFFD"},
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xc0\xaf", "\uFFFD\uFFFD"},                      // overlong
      {"\xe0\x80\xaf", "\uFFFD\uFFFD\uFFFD"},            // overlong, three bytes
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xf5\x80", "\uFFFD\uFFFD"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [bytes, utf8] : cases) {
    EXPECT_EQ(utf8_lossy(bytes), utf8) << bytes;
    EXPECT_EQ(encode_utf8(decode_utf8(bytes)), utf8) << bytes;
    EXPECT_EQ(is_valid_utf8(bytes), bytes == utf8) << bytes;
    EXPECT_EQ(utf8_to_utf16_lossy(bytes), encode_utf16(decode_utf8(utf8))) << bytes;
  }
  EXPECT_EQ(utf8_to_utf16_lossy("\U0001F600"), u"\U0001F600");
}

TEST(Encoding, NonScalarValuesBecomeTheReplacementCharacter) {
  const std::u32string values = {U'a', 0xD800, 0xDFFF, 0x110000, 0x10FFFF};
  EXPECT_EQ(encode_utf8(values), "a\uFFFD\uFFFD\uFFFD\U0010FFFF");
  EXPECT_EQ(encode_utf16(values), u"a\uFFFD\uFFFD\uFFFD\U0010FFFF");
}

}  // namespace
}  // namespace orvane::text
