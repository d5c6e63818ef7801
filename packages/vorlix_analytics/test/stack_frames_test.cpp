/*
 * Checks the reading of stack traces, the cutting of texts, and the error map that VorlixAnalytics
 * builds from both. A table pairs stack texts with the exact frames expected; further tests push
 * the limits on frame count, text length and line length. The last test goes through
 * bridgedError(), so it also covers the exception's type name and message.
 */
#include "packages/vorlix_analytics/src/stack_frames.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "packages/vorlix_analytics/vorlix_analytics.hpp"

namespace vorlix {
namespace {

// Makes the frames readable in a failure message.
std::string dump(const tk::EncodableList& frames) { return tk::EncodableValue(frames).debugString(); }

const tk::EncodableMap& frameAt(const tk::EncodableList& frames, std::size_t i) {
  return frames.at(i).get<tk::EncodableMap>();
}

// Maps are compared whole, so a key that should be absent counts as much as a wrong value: a frame
// without numbers must have no "line" or "col" at all.
TEST(ParseStackFrames, ReadsSymbolicAndNativeFramesAsThePatternsSay) {
  struct Case {
    std::string name;
    std::string stack;
    std::vector<std::string> inApp;
    tk::EncodableList expected;
  };
  // In the build id case the pid and isolate lines match no pattern and vanish because real frames
  // were found. In the line by line case nothing matches, so the trimmed lines themselves become
  // frames.
  const std::vector<Case> cases{
      {"an app frame, any blanks after the number",
       "#0      Foo.bar (package:app/src/foo:12:7)",
       {},
       {tk::EncodableMap{{"fn", "Foo.bar"}, {"file", "package:app/src/foo"}, {"line", 12}, {"col", 7},
                         {"module", "app"}, {"inApp", true}}}},
      {"the toolkit's own package",
       "#0 tk::WidgetsBinding::drawFrame() (package:tk/ui/widgets_binding.cpp:95)",
       {},
       {tk::EncodableMap{{"fn", "tk::WidgetsBinding::drawFrame()"}, {"file", "package:tk/ui/widgets_binding.cpp"},
                         {"line", 95}, {"module", "tk"}, {"inApp", false}}}},
      {"the SDK's packages",
       "#0 vorlix::VorlixCore::track() (package:vorlix_core/vorlix_core.cpp:40)",
       {},
       {tk::EncodableMap{{"fn", "vorlix::VorlixCore::track()"}, {"file", "package:vorlix_core/vorlix_core.cpp"},
                         {"line", 40}, {"module", "vorlix_core"}, {"inApp", false}}}},
      {"an in-app list without the package",
       "#0 Foo.bar (package:app/src/foo:12:7)",
       {"other"},
       {tk::EncodableMap{{"fn", "Foo.bar"}, {"file", "package:app/src/foo"}, {"line", 12}, {"col", 7},
                         {"module", "app"}, {"inApp", false}}}},
      {"a core library and a bare path",
       "#0 std::function<void ()>::operator()() const (std:bits/std_function.h:591)\n#1 main (/src/main.cpp:3)",
       {},
       {tk::EncodableMap{{"fn", "std::function<void ()>::operator()() const"}, {"file", "std:bits/std_function.h"},
                         {"line", 591}, {"module", "std:bits"}, {"inApp", false}},
        tk::EncodableMap{{"fn", "main"}, {"file", "/src/main.cpp"}, {"line", 3}, {"inApp", false}}}},
      {"no line nor column",
       "#1 main (main)",
       {},
       {tk::EncodableMap{{"fn", "main"}, {"file", "main"}, {"inApp", false}}}},
      {"native addresses after the build id; header lines add nothing",
       "*** *** ***\npid: 1, tid: 2, name 1.ui\nbuild_id: 'a1b2c3'\nisolate_instructions: 7f00\n"
       "#00 abs 000000723d6346d7 virt 00000000001ed6d7\n<asynchronous suspension>\n#01 abs 000000723d63f000",
       {},
       {tk::EncodableMap{{"fn", "#00 abs 000000723d6346d7 virt 00000000001ed6d7"}, {"module", "a1b2c3"},
                         {"inApp", false}},
        tk::EncodableMap{{"fn", "#01 abs 000000723d63f000"}, {"module", "a1b2c3"}, {"inApp", false}}}},
      {"a native address without a build id",
       "#0 abs 00ff",
       {},
       {tk::EncodableMap{{"fn", "#0 abs 00ff"}, {"inApp", false}}}},
      {"nothing matches: line by line",
       "  Error: boom\n\n  at somewhere  ",
       {},
       {tk::EncodableMap{{"fn", "Error: boom"}, {"inApp", false}}, tk::EncodableMap{{"fn", "at somewhere"}, {"inApp", false}}}},
      {"empty", "", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseStackFrames(c.stack, c.inApp), c.expected) << c.name << ": " << dump(parseStackFrames(c.stack, c.inApp));
  }
}

TEST(ParseStackFrames, KeepsTheFirst200Frames) {
  std::string stack;
  for (int i = 0; i < 300; ++i) stack += "#" + std::to_string(i) + " f" + std::to_string(i) + " (package:app/a.cpp:1)\n";
  const auto frames = parseStackFrames(stack);
  ASSERT_EQ(frames.size(), 200U);
  // Numbering starts at 0, so the 200th frame is f199: the start of the trace is kept and the tail
  // dropped.
  EXPECT_EQ(frameAt(frames, 199).at("fn"), tk::EncodableValue("f199"));

  std::string fallback;
  for (int i = 0; i < 300; ++i) fallback += "line " + std::to_string(i) + "\n";
  // These lines match no pattern, so this covers the separate limit in the fallback loop.
  EXPECT_EQ(parseStackFrames(fallback).size(), 200U);
}

TEST(ParseStackFrames, CutsTextsByUtf16UnitsWithoutSplittingACharacter) {
  // 511 units, then an emoji of two units: cutting at 512 must not keep half of it.
  const std::string emoji = "\xF0\x9F\x9A\x80";
  const std::string name = std::string(511, 'f') + emoji + "tail";
  // The path is 616 characters long and is cut to 512 on its own, apart from the function name.
  const auto frames = parseStackFrames("#0 " + name + " (package:app/" + std::string(600, 'p') + ".cpp:1)");
  ASSERT_EQ(frames.size(), 1U);
  // The emoji would bring the count to 513, so the text stops at 511 units instead of filling the
  // limit.
  EXPECT_EQ(frameAt(frames, 0).at("fn"), tk::EncodableValue(std::string(511, 'f')));
  EXPECT_EQ(frameAt(frames, 0).at("file").asString()->size(), 512U);

  EXPECT_EQ(cutToUtf16Units("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");           // two-byte characters count one each
  EXPECT_EQ(cutToUtf16Units("ab" + emoji, 3), "ab");                         // one unit short of the emoji
  // Fits exactly: two letters and a surrogate pair make 4 units.
  EXPECT_EQ(cutToUtf16Units("ab" + emoji, 4), "ab" + emoji);
  EXPECT_EQ(cutToUtf16Units("bad\xFF" "byte", 100), "bad\xEF\xBF\xBD" "byte");  // repaired
  EXPECT_EQ(cutToUtf16Units("\xE2\x82", 100), "\xEF\xBF\xBD");               // a truncated sequence
}

TEST(ParseStackFrames, AHundredKilobyteLineIsReadWithoutTroubleAndCut) {
  const std::string huge(100 * 1024, 'x');
  {
    const auto frames = parseStackFrames("#0 " + huge + " (package:app/a.cpp:3)");
    ASSERT_EQ(frames.size(), 1U);
    // The cut comes after the match, so the line number behind the 100 KB name is still read.
    EXPECT_EQ(frameAt(frames, 0).at("fn").asString()->size(), 512U);
    EXPECT_EQ(frameAt(frames, 0).at("line"), tk::EncodableValue(3));
  }
  {
    // Blanks and parentheses everywhere: the worst case for the symbolic pattern.
    std::string nasty;
    while (nasty.size() < 100 * 1024) nasty += "a (b ";
    // The line has no closing parenthesis, so the symbolic pattern cannot match. Whether the
    // search ends by itself or at the match limit, the line comes back as one fallback frame.
    const auto frames = parseStackFrames("#0 " + nasty);
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frameAt(frames, 0).at("inApp"), tk::EncodableValue(false));
  }
}

// Not derived from std::exception, so there is no what() to read and just the type can be
// reported.
struct NoText {};

TEST(BridgedError, CarriesTypeMessageAndFrames) {
  const auto error = std::make_exception_ptr(std::runtime_error(std::string(5000, 'm')));
  const auto map = VorlixAnalytics::bridgedError(
      error, tk::StackTrace::fromString("#0 Foo.bar (package:app/src/foo:12:7)"), {});
  EXPECT_EQ(map.at("fatal"), tk::EncodableValue(false));
  EXPECT_EQ(map.at("type"), tk::EncodableValue("std::runtime_error"));
  // The message limit is 1024 units, twice that of a frame's text; 5000 plain letters are cut to
  // it.
  EXPECT_EQ(map.at("message").asString()->size(), 1024U);
  EXPECT_EQ(map.at("frames").get<tk::EncodableList>().size(), 1U);

  // A lone E9 byte starts a UTF-8 sequence that never continues, so it is replaced by U+FFFD, the
  // three bytes EF BF BD.
  const auto broken = VorlixAnalytics::bridgedError(std::make_exception_ptr(std::logic_error("caf\xE9")),
                                                    tk::StackTrace(), {});
  EXPECT_EQ(broken.at("message"), tk::EncodableValue("caf\xEF\xBF\xBD"));
  // An empty trace still gives the key, with an empty list.
  EXPECT_EQ(broken.at("frames"), tk::EncodableValue(tk::EncodableList{}));

  const auto opaque = VorlixAnalytics::bridgedError(std::make_exception_ptr(NoText{}), tk::StackTrace(), {});
  // Without a text the key is left out, not set to an empty string.
  EXPECT_FALSE(opaque.contains("message"));
  // Searched for rather than compared, because the demangled name also carries the enclosing
  // namespaces.
  EXPECT_NE(opaque.at("type").asString()->find("NoText"), std::string::npos);
}

}  // namespace
}  // namespace vorlix
