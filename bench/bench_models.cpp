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

// About 20 KB of sheet content in the stored format: chapters, accents,
// quotes, a table and maths, so the text needs escaping like real content.
std::string content(int seed) {
  static const char* const kParagraphs[] = {
      "## Chapitre {n} : la Révolution française\n",
      "Le 14 juillet 1789, les Parisiens prennent la Bastille ; c'est « le début » de la Révolution.\n",
      "> \"La liberté consiste à pouvoir faire tout ce qui ne nuit pas à autrui\" — article 4.\n",
      "| Date | Événement |\n|---|---|\n| 1789 | États généraux |\n| 1792 | République |\n",
      "La vitesse moyenne s'écrit $v = \\frac{d}{t}$ et l'énergie $E = mc^2$.\n",
      "- Causes économiques\n- Causes sociales\n- Causes politiques\n\t\u00a0\n",
  };
  std::string text;
  text.reserve(kContentBytes + 256);
  for (int i = 0; text.size() < kContentBytes; ++i) {
    std::string paragraph = kParagraphs[(i + seed) % 6];
    if (auto at = paragraph.find("{n}"); at != std::string::npos) paragraph.replace(at, 3, std::to_string(i));
    text += paragraph;
  }
  return text;
}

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
