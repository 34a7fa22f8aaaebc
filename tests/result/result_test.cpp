/*
 * Checks that Result holds either a value or an error text and Status holds success or an error
 * text. It also checks that fail() converts into either, and that a move-only value can be taken
 * out of a result that is an rvalue.
 */
#include "lib/result/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using orvane::fail;
using orvane::Result;
using orvane::Status;

Result<int> parse_digit(char c) {
    // Both fail(...) and the plain int convert implicitly into Result<int>; for example, '7' gives
    // 7 and 'x' gives "not a digit: x".
    if (c < '0' || c > '9') return fail(std::string("not a digit: ") + c);
    return c - '0';
}

TEST(Result, ValueOrError) {
    const Result<int> seven = parse_digit('7');
    ASSERT_TRUE(seven.ok());
    EXPECT_EQ(seven.value(), 7);
    const Result<int> bad = parse_digit('x');
    // The bool conversion agrees with ok().
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "not a digit: x");
}

// A text value and an error text never stand for each other.
TEST(Result, TextValueIsNotAnError) {
    const Result<std::string> value = std::string("webview main not found");
    EXPECT_TRUE(value.ok());
    EXPECT_EQ(value.value(), "webview main not found");
    // fail marks the text as an error, so the same text held as a value still reads as success.
    const Result<std::string> error = fail("webview main not found");
    EXPECT_FALSE(error.ok());
    EXPECT_EQ(error.error(), "webview main not found");
}

TEST(Result, MoveOnlyValue) {
    Result<std::unique_ptr<int>> boxed = std::make_unique<int>(3);
    // Calling value() on an rvalue lets the unique_ptr be moved out of the result.
    std::unique_ptr<int> taken = std::move(boxed).value();
    EXPECT_EQ(*taken, 3);
}

TEST(Status, SuccessCarriesNoError) {
    const Status done;
    EXPECT_TRUE(done.ok());
    // Failure lies in the state, not in the text, so even an empty error text counts as a failure.
    const Status failed = fail("");
    EXPECT_FALSE(failed.ok()) << "an empty error text is still a failure";
}

}  // namespace
