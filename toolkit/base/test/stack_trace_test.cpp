/*
 * Tests StackTrace in three parts: capturing the live call stack, turning source paths into
 * package addresses, and holding a text given from outside. The capture test relies on real frames
 * and their debug information, so it depends on how the test is built. The address test needs no
 * stack and calls scriptAddress directly.
 */
#include "toolkit/base/stack_trace.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;

// Must not be inlined, or the frame expected as #0 would not exist.
[[gnu::noinline]] tk::StackTrace traceFromHere() {
  auto trace = tk::StackTrace::current();
  asm volatile("");  // keeps the call from becoming a tail call
  return trace;
}

TEST(StackTrace, NamesTheCallersInnermostFirstWithTheirPackageFiles) {
  const auto text = traceFromHere().toString();
  ASSERT_FALSE(text.empty());
  const auto first = text.substr(0, text.find('\n'));
  EXPECT_THAT(first, ContainsRegex(R"(^#0 .*traceFromHere.* \(package:tk/base/test/stack_trace_test\.cpp:[0-9]+\)$)"));
  // Takes the text between the first and second newline: with a first line of 10 characters and
  // the next newline at 30, it starts at 11 and runs for 30 - 10 - 1 = 19.
  const auto second = text.substr(first.size() + 1, text.find('\n', first.size() + 1) - first.size() - 1);
  EXPECT_THAT(second, ContainsRegex(R"(^#1 .*NamesTheCallersInnermostFirst)"));
}

TEST(StackTrace, WritesScriptAddressesByLibrary) {
  struct Case {
    std::string relative;
    std::string address;
  };
  const std::string here = __FILE__;
  // Cuts this file's own relative path off __FILE__, leaving the source root as the compiler saw
  // it, so the cases hold wherever the tree lies.
  const std::string root = here.substr(0, here.size() - std::string("toolkit/base/test/stack_trace_test.cpp").size());
  for (const auto& c : std::vector<Case>{
           {"toolkit/ui/widgets_binding.cpp", "package:tk/ui/widgets_binding.cpp"},
           {"app/lib/domains/shared/managers/vorlix_manager.cpp",
            "package:quorvel_app/domains/shared/managers/vorlix_manager.cpp"},
           {"packages/vorlix_core/vorlix_core.cpp", "package:vorlix_core/vorlix_core.cpp"},
           {"platform/host/push_host.cpp", "package:platform/host/push_host.cpp"},
       }) {
    EXPECT_EQ(tk::StackTrace::scriptAddress(root + c.relative), c.address);
  }
  // For a standard library header only the part after the version directory remains; the two paths
  // below match no rule and come back unchanged.
  EXPECT_EQ(tk::StackTrace::scriptAddress("/usr/lib/gcc/x86_64-linux-gnu/12/../../../../include/c++/12/bits/std_function.h"),
            "std:bits/std_function.h");
  EXPECT_EQ(tk::StackTrace::scriptAddress("/usr/include/stdio.h"), "/usr/include/stdio.h");
  EXPECT_EQ(tk::StackTrace::scriptAddress("../csu/libc-start.c"), "../csu/libc-start.c");
}

TEST(StackTrace, KeepsAGivenTextAndIsEmptyWithout) {
  EXPECT_TRUE(tk::StackTrace::empty().isEmpty());
  EXPECT_EQ(tk::StackTrace::empty().toString(), "");
  const auto given = tk::StackTrace::fromString("#0 main (main)");
  EXPECT_FALSE(given.isEmpty());
  EXPECT_EQ(given.toString(), "#0 main (main)");
}

}  // namespace
