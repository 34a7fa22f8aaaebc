// Parses every input of the shared URL conformance data in a loop; reports URLs per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "lib/url/url.h"

namespace {

struct Input {
  std::string text;
  std::optional<orvane::url::ParseResult> base;
};

std::vector<Input> load_inputs() {
  const std::filesystem::path path =
      std::filesystem::path(ORVANE_SOURCE_DIR) / ".." / "shared" / "testdata" / "url" / "urltestdata.json";
  std::ifstream file(path);
  std::vector<Input> inputs;
  if (!file) {
    return inputs;
  }
  for (const nlohmann::json& test : nlohmann::json::parse(file)) {
    if (!test.is_object()) {
      continue;
    }
    Input input{test.at("input").get<std::string>(), std::nullopt};
    if (test.contains("base") && test.at("base").is_string()) {
      input.base = orvane::url::parse(test.at("base").get<std::string>());
      if (!input.base->ok()) {
        continue;
      }
    }
    inputs.push_back(std::move(input));
  }
  return inputs;
}

void parse_conformance_inputs(benchmark::State& state) {
  const std::vector<Input> inputs = load_inputs();
  if (inputs.empty()) {
    state.SkipWithError("conformance data not found");
    return;
  }
  for (auto _ : state) {
    for (const Input& input : inputs) {
      orvane::url::ParseResult result =
          orvane::url::parse(input.text, input.base ? &input.base->value() : nullptr);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
}
BENCHMARK(parse_conformance_inputs);

}  // namespace

BENCHMARK_MAIN();
