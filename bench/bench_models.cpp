// Sheet rows through the model layer (parse, ReviewSheet::fromJson, toJson,
// dump) beside a bare nlohmann parse of the same bytes. Run by hand
// (./bench.sh); never part of the tests.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "bench/sample_sheet_row.hpp"

namespace {

using quorvel::Json;

constexpr int kRows = 1000;
constexpr std::size_t kContentBytes = 20 * 1024;

std::string content(int seed) { return quorvel::bench::sampleSheetContent(seed, kContentBytes); }

const std::vector<std::string>& rows() {
  static const std::vector<std::string> kRowTexts = [] {
    std::vector<std::string> texts;
    for (int i = 0; i < kRows; ++i) {
      Json row = quorvel::bench::sampleSheetRow();
      row["id"] = i;
      row["content"] = content(i);
      texts.push_back(row.dump());
    }
    return texts;
  }();
  return kRowTexts;
}

std::int64_t totalBytes() {
  std::int64_t bytes = 0;
  for (const auto& row : rows()) bytes += static_cast<std::int64_t>(row.size());
  return bytes;
}

void BM_Reference_BareParse(benchmark::State& state) {
  const auto& texts = rows();
  for (auto _ : state) {
    for (const auto& text : texts) {
      auto json = Json::parse(text);
      benchmark::DoNotOptimize(json);
    }
  }
  state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_Reference_BareParse)->Unit(benchmark::kMillisecond);

// What the app does with a fetched row: parse, read into the model, write the
// row back and encode it (the offline cache, a column update).
void BM_Models_DecodeAndReencode(benchmark::State& state) {
  const auto& texts = rows();
  for (auto _ : state) {
    for (const auto& text : texts) {
      auto sheet = quorvel::ReviewSheet::fromJson(Json::parse(text));
      auto encoded = sheet.toJson().dump();
      benchmark::DoNotOptimize(encoded);
    }
  }
  state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_Models_DecodeAndReencode)->Unit(benchmark::kMillisecond);

// The model layer's own share: reading and writing an already parsed row.
void BM_Models_FromJsonToJsonOnly(benchmark::State& state) {
  std::vector<Json> parsed;
  for (const auto& text : rows()) parsed.push_back(Json::parse(text));
  for (auto _ : state) {
    for (const auto& json : parsed) {
      auto back = quorvel::ReviewSheet::fromJson(json).toJson();
      benchmark::DoNotOptimize(back);
    }
  }
  state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_Models_FromJsonToJsonOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
