// The offline launch cache with 500 sheets of 20 KB content (10 MB, stored
// twice: the list and the sheets by id). A launch-time load is a new store
// over the cache directory and loadSheetsForUser; it must stay under 50 ms.
// Beside it: the same load with the cache inside the app's one preferences
// file, and reading plus parsing the list file bare (the reference).
// Saving is measured whole (encoding and two synced writes, on a worker)
// and, beside it, the part that blocks the loop: the call itself.
// Run by hand (./bench.sh); never part of the tests.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "bench/sample_sheet_row.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/directory_preferences_store.hpp"
#include "toolkit/base/json_file_preferences_store.hpp"
#include "toolkit/base/json_text_decoder.hpp"

namespace {

namespace fs = std::filesystem;
using quorvel::Json;
using quorvel::OfflineLaunchCache;
using quorvel::ReviewSheet;

constexpr int kSheets = 500;
constexpr std::size_t kContentBytes = 20 * 1024;
constexpr const char* kOwner = "aaaaaaaa-0000-4000-8000-000000000001";

std::string content(int seed) { return quorvel::bench::sampleSheetContent(seed, kContentBytes); }

std::vector<ReviewSheet> sheets() {
  Json row = quorvel::bench::sampleSheetRow();
  std::vector<ReviewSheet> list;
  for (int i = 0; i < kSheets; ++i) {
    row["id"] = i + 1;
    row["content"] = content(i);
    list.push_back(ReviewSheet::fromJson(row));
  }
  return list;
}

// A loop and a scratch directory for one benchmark.
struct Scene {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  fs::path dir = fs::temp_directory_path() / ("bench-offline-cache-" + tk::uuidV4());
  std::shared_ptr<tk::PreferencesStore> prefs;

  Scene() {
    fs::create_directories(dir);
    prefs = std::make_shared<tk::JsonFilePreferencesStore>(dir / "prefs.json");
    prefs->setInt("userProfileId", 42);
  }
  ~Scene() { fs::remove_all(dir); }

  template <class T>
  T run(tk::Future<T> future) {
    loop.runUntil([&] { return future.isDone(); });
    if constexpr (!std::is_void_v<T>) return future.get();
  }

  void save(OfflineLaunchCache& cache, const std::vector<ReviewSheet>& list) {
    run(cache.saveSheetsForUser(kOwner, list));
  }

  void expectLoaded(const std::optional<std::vector<ReviewSheet>>& loaded, benchmark::State& state) {
    if (!loaded || loaded->size() != static_cast<std::size_t>(kSheets)) state.SkipWithError("the cache did not load");
  }
};

// The iteration time is the whole save; "loop_blocked_ms" is the loop's own
// part, the synchronous part of calling save.
void BM_SaveSheets(benchmark::State& state) {
  Scene scene;
  const auto list = sheets();
  OfflineLaunchCache cache{scene.prefs, std::make_shared<tk::DirectoryPreferencesStore>(scene.dir / "cache")};
  std::chrono::steady_clock::duration blocked{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto saved = cache.saveSheetsForUser(kOwner, list);
    blocked += std::chrono::steady_clock::now() - start;
    scene.loop.runUntil([&] { return saved.isDone(); });
  }
  const double blockedMs = std::chrono::duration<double, std::milli>(blocked).count();
  state.counters["loop_blocked_ms"] = benchmark::Counter(blockedMs / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SaveSheets)->Unit(benchmark::kMillisecond);

// What a launch does: open the cache store and load the user's sheets.
void BM_LaunchLoad(benchmark::State& state) {
  Scene scene;
  {
    OfflineLaunchCache cache{scene.prefs, std::make_shared<tk::DirectoryPreferencesStore>(scene.dir / "cache")};
    scene.save(cache, sheets());
  }
  for (auto _ : state) {
    OfflineLaunchCache cache{scene.prefs, std::make_shared<tk::DirectoryPreferencesStore>(scene.dir / "cache")};
    auto loaded = scene.run(cache.loadSheetsForUser(kOwner));
    scene.expectLoaded(loaded, state);
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_LaunchLoad)->Unit(benchmark::kMillisecond);

// The same with the cache inside the app's preferences file, which the
// launch must read and parse whole first.
void BM_LaunchLoadFromThePreferencesFile(benchmark::State& state) {
  Scene scene;
  {
    OfflineLaunchCache cache{scene.prefs};
    scene.save(cache, sheets());
  }
  for (auto _ : state) {
    auto prefs = std::make_shared<tk::JsonFilePreferencesStore>(scene.dir / "prefs.json");
    OfflineLaunchCache cache{prefs};
    auto loaded = scene.run(cache.loadSheetsForUser(kOwner));
    scene.expectLoaded(loaded, state);
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_LaunchLoadFromThePreferencesFile)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string readFile(const fs::path& path) {
  std::ifstream in{path, std::ios::binary};
  std::string text(fs::file_size(path), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// A file holding the sheet list alone, as JSON.
fs::path bareListFile(Scene& scene) {
  Json list = Json::array();
  for (const auto& sheet : sheets()) list.push_back(sheet.toJson());
  const auto path = scene.dir / "sheets.json";
  std::ofstream{path, std::ios::binary} << list.dump();
  return path;
}

void BM_BareReadAndParseWithNlohmann(benchmark::State& state) {
  Scene scene;
  const auto path = bareListFile(scene);
  for (auto _ : state) {
    auto json = Json::parse(readFile(path));
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_BareReadAndParseWithNlohmann)->Unit(benchmark::kMillisecond);

void BM_BareReadAndParseWithTheCacheDecoder(benchmark::State& state) {
  Scene scene;
  const auto path = bareListFile(scene);
  for (auto _ : state) {
    auto json = tk::JsonTextDecoder().decode<quorvel::Json>(readFile(path));
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_BareReadAndParseWithTheCacheDecoder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
