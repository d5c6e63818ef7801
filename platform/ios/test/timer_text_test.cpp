/*
 * Checks the text previewed for timer nodes at chosen moments, and the language list built from
 * locale variables. Both are tables of input and expected output; time and environment are passed
 * in, so neither the clock nor the machine's settings matter.
 */
#include "platform/ios/timer_text.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ios/preferred_languages.hpp"

namespace ios {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const auto kStart = tk::DateTime::utc(2025, 3, 30, 10);
const auto kEnd = kStart.add(std::chrono::minutes{25});

// Half a second in, 24:59.5 remain and show as 0:25:00; 1 ms before the end still shows one
// second. Outside the interval the text stays at its full length or at zero.
TEST(TimerText, PreviewsACountdownWithHoursRoundedUpAndHeldInItsInterval) {
  const auto node = TimerText::interval(kStart, kEnd, true, true);
  const std::vector<std::pair<tk::DateTime, std::string>> cases{
      {kStart.subtract(seconds{30}), "0:25:00"},    {kStart, "0:25:00"},
      {kStart.add(milliseconds{500}), "0:25:00"},   {kStart.add(seconds{1}), "0:24:59"},
      {kEnd.subtract(milliseconds{1}), "0:00:01"},  {kEnd, "0:00:00"},
      {kEnd.add(std::chrono::hours{3}), "0:00:00"},
  };
  for (const auto& [at, text] : cases) {
    EXPECT_EQ(TimerText::preview(node, at), text) << at;
  }
  // With the last argument false the hours fold into the minutes: 90 minutes give 90:00, not
  // 1:30:00.
  EXPECT_EQ(TimerText::preview(TimerText::interval(kStart, kStart.add(std::chrono::minutes{90}), true, false), kStart),
            "90:00");
}

// The hours appear only when needed (3725 s is 1:02:05), and a moment before the date counts as a
// plain distance without a sign.
TEST(TimerText, PreviewsATimerAsTheDistanceToItsDate) {
  const auto node = TimerText::timer(kStart);
  EXPECT_EQ(TimerText::preview(node, kStart.add(seconds{75})), "1:15");
  EXPECT_EQ(TimerText::preview(node, kStart.add(seconds{3725})), "1:02:05");
  EXPECT_EQ(TimerText::preview(node, kStart.subtract(seconds{9})), "0:09");
}

// An interval of zero length is accepted; only an end before the start throws.
TEST(TimerText, RefusesAReversedIntervalAndPreviewsOnlyTimerNodes) {
  EXPECT_THROW(TimerText::interval(kEnd, kStart, true, true), std::invalid_argument);
  EXPECT_NO_THROW(TimerText::interval(kEnd, kEnd, true, true));
  tk::RenderNode broken;
  broken.kind = "text";
  EXPECT_EQ(TimerText::preview(broken, kStart), std::nullopt);
  // The right kind is not enough: this node has a style but no date, so there is still no preview.
  broken.kind = "timerText";
  broken.props["style"] = "timer";
  EXPECT_EQ(TimerText::preview(broken, kStart), std::nullopt);
}

TEST(PreferredLanguages, ComeFromTheLocaleSettings) {
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lang;
    std::vector<std::string> expected;
  };
  // In the third case LC_ALL hides LANG altogether, so de-DE is absent. In the fourth, C.UTF-8 is
  // cut to C, which names no language, and so LANGUAGE is ignored too.
  const std::vector<Case> cases{
      {nullptr, nullptr, "de_CH.UTF-8", {"de-CH"}},
      {"nl:en_GB", nullptr, "fr_FR.UTF-8@euro", {"nl", "en-GB", "fr-FR"}},
      {nullptr, "es_ES", "de_DE", {"es-ES"}},
      {"nl", nullptr, "C.UTF-8", {}},
      {nullptr, nullptr, nullptr, {}},
  };
  for (const auto& c : cases) {
    // Names outside the table, such as LC_MESSAGES, read as unset.
    const auto variable = [&c](const char* name) -> const char* {
      const std::string_view n{name};
      if (n == "LANGUAGE") return c.language;
      if (n == "LC_ALL") return c.lcAll;
      if (n == "LANG") return c.lang;
      return nullptr;
    };
    EXPECT_EQ(preferredLanguages(variable), c.expected) << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace
}  // namespace ios
