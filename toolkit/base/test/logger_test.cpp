/*
 * Tests where Log sends its lines: to stderr by default, or into the innermost live ScopedCapture,
 * which keeps them from being printed. A capture ends with its scope, and the one around it takes
 * over again. Captures also collect lines written by other threads.
 */
#include "toolkit/base/logger.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace tk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(LogTest, CaptureTakesLinesAsGivenInsteadOfPrinting) {
  testing::internal::CaptureStderr();
  std::vector<std::string> lines;
  {
    Log::ScopedCapture capture;
    Log::console("(([ERROR] ReviewSheetFolderRepository->getUserFolders : timeout");
    Log::console("sheet {} has {} cards", "algebra", 12);
    // Without arguments the text is not treated as a format, so braces in a message pass through
    // unchanged.
    Log::console("{not a format}");
    // Copied out while the capture lives, since the checks come after its scope has closed.
    lines = capture.lines();
  }
  EXPECT_THAT(testing::internal::GetCapturedStderr(), IsEmpty());
  EXPECT_THAT(lines, ElementsAre("(([ERROR] ReviewSheetFolderRepository->getUserFolders : timeout",
                                 "sheet algebra has 12 cards", "{not a format}"));
}

TEST(LogTest, WritesToStderrWithoutCapture) {
  testing::internal::CaptureStderr();
  Log::console("to stderr");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}

TEST(LogTest, DebugLinesOnlyInDebugBuilds) {
  Log::ScopedCapture capture;
  Log::debug("plain");
  Log::debug("formatted {}", 1);
#ifdef NDEBUG
  EXPECT_THAT(capture.lines(), IsEmpty());
#else
  EXPECT_THAT(capture.lines(), ElementsAre("plain", "formatted 1"));
#endif
}

TEST(LogTest, NestedCapturesRestoreTheOuterOne) {
  Log::ScopedCapture outer;
  Log::console("a");
  {
    Log::ScopedCapture inner;
    Log::console("b");
    EXPECT_THAT(inner.lines(), ElementsAre("b"));
  }
  Log::console("c");
  EXPECT_THAT(outer.lines(), ElementsAre("a", "c"));
}

TEST(LogTest, ConcurrentWritersLoseNoLine) {
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 200;
  Log::ScopedCapture capture;
  {
    // The jthreads join when this block closes, so all 8 * 200 = 1600 lines are in before they are
    // read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < kLinesEach; ++i) {
          Log::console("worker {} line {}", t, i);
        }
      });
    }
  }
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), std::size_t{kThreads * kLinesEach});
  // Each worker's lines arrive whole and in its own order.
  std::vector<int> next(kThreads, 0);
  for (const auto& line : lines) {
    int t = -1;
    int i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "worker %d line %d", &t, &i), 2) << line;
    ASSERT_EQ(i, next[static_cast<std::size_t>(t)]++);
  }
}

}  // namespace
}  // namespace tk
