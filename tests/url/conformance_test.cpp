// Checks the parser against the web-platform-tests URL data shared beside the repository.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "url/url.h"

namespace {

using orvane::url::ParseResult;
using orvane::url::Url;

const std::filesystem::path DATA_FILE =
    std::filesystem::path(ORVANE_SOURCE_DIR) / ".." / "shared" / "testdata" / "url" / "urltestdata.json";

using Getter = std::string (Url::*)() const;

struct Field {
  const char* name;
  Getter getter;
};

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
  if (test.contains("base") && !test.at("base").is_null()) {
    base = orvane::url::parse(test.at("base").get<std::string>());
    if (!base->ok()) {
      return "base does not parse: " + std::string(orvane::url::describe(base->error()));
    }
  }
  const ParseResult result = orvane::url::parse(input, base ? &base->value() : nullptr);
  if (test.value("failure", false)) {
    return result.ok() ? "parsed as " + result.value().href() + ", expected a failure" : "";
  }
  if (!result.ok()) {
    return "failed with \"" + std::string(orvane::url::describe(result.error())) + "\"";
  }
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
  std::ifstream file(DATA_FILE);
  if (!file) {
    GTEST_SKIP() << "conformance data not found at " << DATA_FILE;
  }
  const nlohmann::json cases = nlohmann::json::parse(file);
  for (const nlohmann::json& test : cases) {
    if (!test.is_object()) {
      continue;  // comment strings
    }
    const std::string problem = check_case(test);
    EXPECT_EQ(problem, "") << "input " << test.at("input").dump() << " base " << test.value("base", nlohmann::json())
                           << ":" << problem;
  }
}

}  // namespace
