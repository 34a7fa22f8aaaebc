/*
 * Tests the text helpers: trimming Unicode white space at both ends, counting scalar values and
 * taking the first ones for a preview, widening Latin-1 to UTF-8, cutting at the first NUL, and
 * ICU lower-casing in the root locale.
 */
#include "native/src/bridge/text.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

namespace orvane::bridge {
namespace {

TEST(TextTrim, DropsWhiteSpaceAtBothEndsOnly) {
    struct Case {
        std::string text;
        std::string trimmed;
        std::size_t length;
        std::string preview;
    };
    const std::string twenty = "一二三四五六七八九十壹贰叁肆伍陆柒捌玖拾";
    // Trimming removes U+3000, U+00A0, U+2028, U+0085 and U+205F, but not the zero-width U+200B,
    // and it keeps inner spaces and tabs. The preview takes 8 scalar values, so "line1\nli" is 8
    // even though a newline is among them.
    const Case cases[] = {
        {"  hello \n", "hello", 5, "hello"},
        {twenty, twenty, 20, "一二三四五六七八"},
        {"\u3000\u00a0\u2028 a \t b\u0085\u205f", "a \t b", 5, "a \t b"},
        {"\u200bzero width\u200b", "\u200bzero width\u200b", 12, "\u200bzero wi"},
        {"line1\nline2\nline3", "line1\nline2\nline3", 17, "line1\nli"},
        {" \t\r\n\v\f", "", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string_view trimmed = trim_white_space(c.text);
        EXPECT_EQ(trimmed, c.trimmed);
        EXPECT_EQ(count_scalar_values(trimmed), c.length) << c.trimmed;
        EXPECT_EQ(first_scalar_values(trimmed, 8), c.preview) << c.trimmed;
    }
}

TEST(TextConversion, Latin1IsWidenedAndTextEndsAtItsFirstNul) {
    // Each byte becomes the code point of the same value, so 0xe9 turns into é.
    EXPECT_EQ(latin1_to_utf8("caf\xe9 \xa0\xff"), "café \u00a0ÿ");
    EXPECT_EQ(up_to_first_nul(std::string_view("ab\0cd", 5)), "ab");
}

// Full mapping turns İ into two scalar values, i plus a combining dot. Every Σ becomes σ, with no
// final-sigma form at word ends.
TEST(TextLowerCase, UsesFullMappingInTheRootLocale) {
    const std::pair<std::string, std::string> cases[] = {
        {"Tool.EXE", "tool.exe"},
        {"鹊金.EXE", "鹊金.exe"},
        {"ΣΊΣΥΦΟΣ.EXE", "σίσυφοσ.exe"},
        {"ΟΔΟΣ", "οδος"},
        {"İ", "i\u0307"},
        {"ÀÉÎ", "àéî"},
        {"QJ.exe", "qj.exe"},
    };
    // The default locale is saved and restored so that the Turkish setting does not leak into
    // later tests.
    const std::string saved = uloc_getDefault();
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("tr_TR", &status);  // a Turkish default must not turn "I" into dotless i
    for (const auto& [name, lowered] : cases) {
        EXPECT_EQ(to_lower_root(name), lowered);
    }
    uloc_setDefault(saved.c_str(), &status);
}

}  // namespace
}  // namespace orvane::bridge
