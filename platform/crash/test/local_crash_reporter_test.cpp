/*
 * Exercises the reporter with a log directory and in memory only. The file tests read the log back
 * through a JSON parser and compare it with what the reporter holds in memory, while the thread
 * test checks that concurrent reports are not lost.
 */
#include "platform/crash/local_crash_reporter.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/json.hpp"

namespace {

using platform::CrashReport;
using platform::LocalCrashReporter;
using ::testing::ElementsAre;

// The random name keeps test runs apart. The directory is not created here, which is left to the
// reporter, and removal uses an error code so that the destructor does not throw.
struct TempDir {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("crash-test-" + tk::uuidV4());
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// A missing file gives no lines, while a malformed one makes parse throw and so fails the test.
std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(LocalCrashReporter, KeepsReportsInMemoryAndAppendsJsonLines) {
  tk::FakeClock clock;
  // Becomes this thread's loop, from which the reporter's default time source takes the fake
  // clock.
  tk::EventLoop loop{clock};
  TempDir dir;
  {
    LocalCrashReporter reporter({.dataDirectory = dir.path / "data"});
    reporter.recordError({.error = "json_parsing_error"});
    reporter.recordError({.error = "boom", .reason = "in build", .stack = "#0 main", .fatal = true});
    EXPECT_THAT(reporter.errors(), ElementsAre("json_parsing_error", "boom"));
    EXPECT_EQ(reporter.reports()[0].recordedAt, clock.nowUtc());
  }
  // A second reporter on the same directory appends to the same log.
  LocalCrashReporter again({.dataDirectory = dir.path / "data"});
  again.recordError({.error = "third"});

  auto lines = readLines(dir.path / "data" / LocalCrashReporter::kFileName);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"time":"2025-01-01T00:00:00.000Z","fatal":false,
      "error":"json_parsing_error","reason":null,"stack":null})"));
  EXPECT_EQ(lines[1]["fatal"], true);
  EXPECT_EQ(lines[1]["reason"], "in build");
  EXPECT_EQ(lines[1]["stack"], "#0 main");
  EXPECT_EQ(lines[2]["error"], "third");
}

TEST(LocalCrashReporter, InvalidUtf8IsWrittenReplacedAndKeptInMemory) {
  TempDir dir;
  LocalCrashReporter reporter({.dataDirectory = dir.path});
  reporter.recordError({.error = std::string("bad \xff byte")});
  auto lines = readLines(*reporter.logFile());
  ASSERT_EQ(lines.size(), 1u);
  // The three bytes EF BF BD are U+FFFD, the replacement character, in UTF-8. They stand in the
  // file for the single byte FF, which memory keeps unchanged.
  EXPECT_EQ(lines[0]["error"], "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(reporter.errors()[0], std::string("bad \xff byte"));
}

TEST(LocalCrashReporter, RecordsFromWorkerThreadsWithoutALoop) {
  LocalCrashReporter reporter;  // memory only
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&reporter] {
      for (int j = 0; j < 50; ++j) reporter.recordError({.error = "worker"});
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads with 50 reports each give 200; a push lost to a race would lower the count.
  EXPECT_EQ(reporter.reports().size(), 200u);
  EXPECT_TRUE(reporter.reports()[0].recordedAt.has_value());
  EXPECT_FALSE(reporter.logFile().has_value());
}

}  // namespace
