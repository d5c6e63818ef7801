// The stateless value helpers: versions, scores, short ids, colours, trimming
// and calendar days.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>
#include <string>

#include "app/lib/domains/shared/utils/color_util.hpp"
#include "app/lib/domains/shared/utils/date_time_utils.hpp"
#include "app/lib/domains/shared/utils/score_util.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "app/lib/domains/shared/utils/uuid_util.hpp"
#include "app/lib/domains/shared/utils/version_util.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/base/local_zone.hpp"

namespace quorvel::value_utils_test {
namespace {

// The extended number is first part × 100,000 + second × 1,000 + third: 1.9.9 gives 100,000 +
// 9,000 + 9 = 109,009. A fourth part is ignored, spaces around a part are dropped, and a part that
// is negative or not wholly a number, such as "3-beta", counts as zero.
TEST(VersionUtilTest, ReadsThreePartsAndCountsWhatIsMissingAsZero) {
  const struct {
    const char* version;
    std::int64_t extended;
  } cases[] = {
      {"1.10.0", 110000}, {"1.9.9", 109009}, {"2.3.1.7", 203001}, {"2", 200000},  {"1.2", 102000},
      {"1.x.0", 100000},  {"", 0},           {"1..3", 100003},    {" 1 .2.3", 102003}, {"1.2.3-beta", 102000},
      {"-1.2.3", 2003},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionUtil::getExtendedVersionNumber(c.version), c.extended) << c.version;
  // A part past any real version saturates instead of overflowing.
  EXPECT_EQ(VersionUtil::versionParts("99999999999999999999999.0.0")[0], 1'000'000'000'000);
}

// Comparison goes part by part because extended numbers can tie or cross: 1.0.1000 and 1.1.0 both
// give 101,000, yet the first is lower.
TEST(VersionUtilTest, ComparesTheThreePartsInOrder) {
  const struct {
    const char* version;
    const char* other;
    bool lower;
  } cases[] = {
      {"1.10.0", "1.9.9", false}, {"1.9.9", "1.10.0", true}, {"1.0.0", "1.0.0", false},
      {"2", "2.0.0", false},      {"1.9", "2", true},         {"1.x.0", "1.0.1", true},
      // 1.1000.0 and 2.0.0 would meet as extended numbers (1,100,000 against 200,000).
      {"1.1000.0", "2.0.0", true}, {"2.0.0", "1.1000.0", false}, {"1.0.1000", "1.1.0", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionUtil::isVersionLower(c.version, c.other), c.lower) << c.version << " < " << c.other;
  }
}

// The halves tell the rounding modes apart: 1/8 is 12.5 and gives 13, 29/200 is 14.5 and gives 15,
// where rounding to even would give 12 and 14. A total of zero gives 0 without dividing.
TEST(ScoreUtilTest, RoundsThePercentageHalfAwayFromZero) {
  const struct {
    int correct;
    int total;
    int score;
  } cases[] = {
      {0, 0, 0}, {3, 0, 0}, {1, 3, 33}, {2, 3, 67}, {1, 8, 13}, {29, 200, 15}, {0, 5, 0}, {5, 5, 100}, {1, 200, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScoreUtil::computeScore(c.correct, c.total), c.score) << c.correct << "/" << c.total;
  }
}

TEST(UuidUtilTest, ShortIdsAreSixBase36CharactersBelowAMillion) {
  EXPECT_EQ(UuidUtil::shortIdOf(0), "000000");
  EXPECT_EQ(UuidUtil::shortIdOf(35), "00000z");
  EXPECT_EQ(UuidUtil::shortIdOf(36), "000010");
  // In base 36, lflr is 21 × 46,656 + 15 × 1,296 + 21 × 36 + 27 = 999,999. Four digits reach
  // 1,679,615, so ids below a million start with two zeros.
  EXPECT_EQ(UuidUtil::shortIdOf(999'999), "00lflr");

  // Two generators with one seed are drawn in step, so each id can be compared with its repeat.
  std::mt19937 first(20250301);
  std::mt19937 again(20250301);
  const std::regex shape("00[0-9a-z]{4}");
  std::set<std::string> seen;
  for (int draw = 0; draw < 5000; ++draw) {
    const auto id = UuidUtil::generateShortUUID(first);
    ASSERT_EQ(id, UuidUtil::generateShortUUID(again));  // the same seed gives the same ids
    ASSERT_TRUE(std::regex_match(id, shape)) << id;
    // Text order matches number order here: the ids have equal length, and digits sort before
    // lower-case letters.
    ASSERT_LE(id, "00lflr");
    seen.insert(id);
  }
  // Repeats are expected: 5000 draws from a million values give about 12 colliding pairs, so the
  // bound leaves a wide margin.
  EXPECT_GT(seen.size(), 4900U);
  EXPECT_TRUE(std::regex_match(UuidUtil::generateShortUUID(), shape));
}

TEST(ColorUtilTest, WritesRedGreenAndBlueInUpperCaseHex) {
  // The top byte, alpha, is left out, and small values keep their leading zeros, as 0x0A does in
  // the next check.
  EXPECT_EQ(ColorUtil::colorToCssHex(tk::Color(0xFFF8D255)), "#F8D255");
  EXPECT_EQ(ColorUtil::colorToCssHex(tk::Color(0x0000000A)), "#00000A");
  EXPECT_EQ(ColorUtil::colorToCssHex(tk::colors::white), "#FFFFFF");
}

TEST(StringUtilTest, TrimRemovesUnicodeWhiteSpaceAndTheByteOrderMark) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"  mot \t\n", "mot"}, {"\u00A0mot\u00A0", "mot"}, {"\uFEFFmot\u3000", "mot"}, {"\u2028a b\u2029", "a b"},
      {"\u00A0", ""},        {"", ""},                    {"\u200Bmot", "\u200Bmot"},  // a zero-width space is no space
  };
  for (const auto& c : cases) EXPECT_EQ(StringUtil::trim(c.text), c.trimmed) << c.text;
  // E0 opens a three-byte sequence that the text ends without, so it becomes one replacement
  // character; the complete C3 A9 stays é.
  EXPECT_EQ(StringUtil::toValidUtf8("d\xC3\xA9j\xE0"), "d\u00E9j\uFFFD");
}

// Fixes the zone to Paris, so local dates do not depend on the machine. The helper under test
// takes just a date, so the present moment is set through the loop's clock.
struct DateTimeUtilsTest : ::testing::Test {
  tk::LocalZone::Override paris{"Europe/Paris"};
  tk::FakeClock clock;
  tk::EventLoop loop{clock};

  void setLocalNow(int year, int month, int day, int hour, int minute = 0) {
    const auto local = tk::DateTime::local(year, month, day, hour, minute);
    clock.setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(local.instant()));
  }
};

// Days are compared by calendar date, not by elapsed time: two minutes across midnight count as a
// day, while 23 hours within one date do not.
TEST_F(DateTimeUtilsTest, CountsCalendarDaysAcrossDaylightSavingChanges) {
  const struct {
    const char* name;
    tk::DateTime date;
    int now[5];  // local year, month, day, hour, minute
    bool after;
  } cases[] = {
      // 30 March 2025 has 23 hours in Paris: its midnight and the next are 23 hours apart.
      {"the day after a 23-hour day", tk::DateTime::local(2025, 3, 30, 10), {2025, 3, 31, 0, 30}, true},
      {"the day after a 25-hour day", tk::DateTime::local(2025, 10, 26, 23, 59), {2025, 10, 27, 0, 1}, true},
      {"the same day", tk::DateTime::local(2025, 3, 30, 23, 59), {2025, 3, 30, 23, 59}, false},
      {"the same day, earlier", tk::DateTime::local(2025, 3, 30, 0, 0), {2025, 3, 30, 23, 0}, false},
      {"a later day", tk::DateTime::local(2025, 3, 31, 8), {2025, 3, 30, 9, 0}, false},
      {"weeks before", tk::DateTime::local(2025, 2, 1, 8), {2025, 3, 30, 9, 0}, true},
      // A UTC value counts on its own (UTC) day.
      {"a UTC value", tk::DateTime::utc(2025, 3, 30, 23, 30), {2025, 3, 31, 1, 0}, true},
  };
  for (const auto& c : cases) {
    setLocalNow(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4]);
    // In the UTC row, 23:30 on 30 March is already 01:30 on the 31st in Paris. Converted to local
    // time it would share the day with now and give false.
    EXPECT_EQ(DateTimeUtils::isAtLeastOneDayAfter(c.date), c.after) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::value_utils_test
