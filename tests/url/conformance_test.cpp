// Checks the parser against the web-platform-tests URL data shared beside the repository.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "lib/url/url.h"

namespace {

using orvane::url::ParseResult;
using orvane::url::Url;

// The data lives one level above the source directory in shared/testdata.
const std::filesystem::path DATA_FILE =
    std::filesystem::path(ORVANE_SOURCE_DIR) / ".." / "shared" / "testdata" / "url" / "urltestdata.json";

using Getter = std::string (Url::*)() const;

// Pairs a JSON field name with the Url getter that gives the same field.
struct Field {
  const char* name;
  Getter getter;
};

// Only fields a case names are compared; all others are skipped.
constexpr Field FIELDS[] = {
    {"href", &Url::href},         {"origin", &Url::origin},     {"protocol", &Url::protocol},
    {"username", &Url::username}, {"password", &Url::password}, {"host", &Url::host},
    {"hostname", &Url::hostname}, {"port", &Url::port},         {"pathname", &Url::pathname},
    {"search", &Url::search},     {"hash", &Url::hash},
};

// Describes how a case went wrong, or gives "" when it passed.
std::string check_case(const nlohmann::json& test) {
  const std::string input = test.at("input").get<std::string>();
  std::optional<ParseResult> base;
  // A missing or null base means parsing without a base. A base that fails to parse is reported as
  // the problem instead of stopping the run.
  if (test.contains("base") && !test.at("base").is_null()) {
    base = orvane::url::parse(test.at("base").get<std::string>());
    if (!base->ok()) {
      return "base does not parse: " + std::string(orvane::url::describe(base->error()));
    }
  }
  const ParseResult result = orvane::url::parse(input, base ? &base->value() : nullptr);
  // Failure cases pass only when parsing fails, and their fields are not checked.
  if (test.value("failure", false)) {
    return result.ok() ? "parsed as " + result.value().href() + ", expected a failure" : "";
  }
  if (!result.ok()) {
    return "failed with \"" + std::string(orvane::url::describe(result.error())) + "\"";
  }
  // Mismatches are joined so that one message lists every wrong field, for example ` port: got "",
  // expected "8080";`.
  std::string mismatches;
  for (const Field& field : FIELDS) {
    if (!test.contains(field.name)) {
      continue;
    }
    const std::string expected = test.at(field.name).get<std::string>();
    const std::string actual = (result.value().*field.getter)();
    if (actual != expected) {
      mismatches += std::string(" ") + field.name + ": got \"" + actual + "\", expected \"" + expected + "\";";
    }
  }
  return mismatches;
}

TEST(UrlConformance, EveryCaseOfTheSharedDataPasses) {
  // The data lives beside the repository, not in it: without it the parser is unchecked, so
  // that is a failure, never a skip.
  std::ifstream file(DATA_FILE);
  ASSERT_TRUE(file) << "the URL conformance data is missing: " << DATA_FILE.string();
  // nlohmann::json::parse throws on a malformed data file, which fails the test.
  const nlohmann::json cases = nlohmann::json::parse(file);
  int checked = 0;
  for (const nlohmann::json& test : cases) {
    // Only objects are counted as cases.
    if (!test.is_object()) {
      continue;  // comment strings
    }
    ++checked;
    const std::string problem = check_case(test);
    EXPECT_EQ(problem, "") << "input " << test.at("input").dump() << " base " << test.value("base", nlohmann::json())
                           << ":" << problem;
  }
  // Guards against an empty array passing with nothing checked.
  EXPECT_GT(checked, 0) << DATA_FILE.string() << " holds no cases";
}

}  // namespace
