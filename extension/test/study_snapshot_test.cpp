/*
 * Checks how JSON text becomes a StudySnapshot and how loadSnapshot fetches that text from a
 * defaults store. The decoding cases mostly start from one valid object, change a key and decode
 * its dumped text, so a failure points at that change. Decoding is all or nothing: a key that is
 * absent, null or of the wrong type yields nullopt, not a partly filled snapshot. The last test
 * puts the same text under the store's key and then replaces it with values of other types.
 */
#include "extension/study_snapshot.hpp"

#include <gtest/gtest.h>

#include "extension/test/test_support.hpp"
#include "platform/ios/user_defaults.hpp"
#include "toolkit/base/json.hpp"

namespace widgets {
namespace {

using json = nlohmann::json;

// Builds a new object on each call, so a test can erase or overwrite keys without touching what
// another test sees. nlohmann turns a list of string-first pairs into an object, while the inner
// lists of booleans and numbers become arrays.
json validSnapshot() {
  return {{"lang", "en"},
          {"firstName", "Ana"},
          {"streak", 4},
          {"lastActiveDay", "2025-03-28"},
          {"weekStart", "2025-03-24"},
          {"activeDays", {true, false, true, false, false, false, false}},
          {"minutes", {30, 0, 45, 0, 0, 0, 0}},
          {"sheetCount", 2}};
}

TEST(StudySnapshot, DecodesTheAppsSnapshotAndIgnoresOtherKeys) {
  auto text = validSnapshot();
  text["somethingNew"] = {{"nested", true}};
  // A near miss of a real key counts as unknown: it neither fails the decoding nor replaces
  // firstName.
  text["first_name"] = "ignored";
  const auto snapshot = StudySnapshot::decode(text.dump());
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->lang, "en");
  EXPECT_EQ(snapshot->firstName, "Ana");
  EXPECT_EQ(snapshot->streak, 4);
  EXPECT_EQ(snapshot->lastActiveDay, "2025-03-28");
  EXPECT_EQ(snapshot->weekStart, "2025-03-24");
  EXPECT_EQ(snapshot->activeDays, (std::vector<bool>{true, false, true, false, false, false, false}));
  EXPECT_EQ(snapshot->minutes, (std::vector<std::int64_t>{30, 0, 45, 0, 0, 0, 0}));
  EXPECT_EQ(snapshot->sheetCount, 2);
  // The round trip holds only if encode writes all eight keys, since decode refuses text that
  // lacks one.
  EXPECT_EQ(StudySnapshot::decode(snapshot->encode()), snapshot);
}

TEST(StudySnapshot, EveryKeyIsRequiredAndMayNotBeNull) {
  const auto valid = validSnapshot();
  // items() refers to the object it is called on. Before C++23 a temporary here would be destroyed
  // before the first pass, hence the named constant.
  for (const auto& [key, value] : valid.items()) {
    auto missing = validSnapshot();
    missing.erase(key);
    EXPECT_EQ(StudySnapshot::decode(missing.dump()), std::nullopt) << "without " << key;
    auto null = validSnapshot();
    null[key] = nullptr;
    EXPECT_EQ(StudySnapshot::decode(null.dump()), std::nullopt) << key << " null";
  }
}

TEST(StudySnapshot, EveryValueMustHaveExactlyItsType) {
  // 4.0 is dumped as "4.0" and parsed back as a floating-point number, so it is refused although
  // its value is whole. 9223372036854775808 is 2^63, one above the largest int64. A single wrong
  // element is enough to refuse a whole array.
  const std::vector<std::pair<std::string, json>> cases{
      {"lang", 5},
      {"firstName", json::array({"Ana"})},
      {"streak", "4"},
      {"streak", 4.0},
      {"streak", 4.5},
      {"streak", true},
      {"streak", std::uint64_t{9223372036854775808U}},
      {"lastActiveDay", 20250328},
      {"weekStart", json::object()},
      {"activeDays", "1010000"},
      {"activeDays", {true, 1, false}},
      {"activeDays", {true, nullptr}},
      {"minutes", {30, 2.5}},
      {"minutes", {30, "45"}},
      {"minutes", 30},
      {"sheetCount", false},
  };
  for (const auto& [key, value] : cases) {
    auto snapshot = validSnapshot();
    snapshot[key] = value;
    EXPECT_EQ(StudySnapshot::decode(snapshot.dump()), std::nullopt) << key << " = " << value.dump();
  }
  auto renamed = validSnapshot();
  renamed.erase("firstName");
  renamed["FirstName"] = "Ana";
  EXPECT_EQ(StudySnapshot::decode(renamed.dump()), std::nullopt) << "names match exactly";
}

TEST(StudySnapshot, ArraysOfAnyLengthAndLargeIntegersAreAccepted) {
  auto snapshot = validSnapshot();
  snapshot["activeDays"] = json::array();
  snapshot["minutes"] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  snapshot["streak"] = std::int64_t{-2};
  // This is 2^63 - 1, the largest int64. nlohmann parses non-negative integers as unsigned, so
  // acceptance has to depend on the range and not on the signedness of the parsed value.
  snapshot["sheetCount"] = std::uint64_t{9223372036854775807U};
  const auto decoded = StudySnapshot::decode(snapshot.dump());
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->activeDays.empty());
  EXPECT_EQ(decoded->minutes.size(), 9U);
  EXPECT_EQ(decoded->streak, -2);
}

TEST(StudySnapshot, TextThatIsNoJsonObjectGivesNothing) {
  // "null", "[]" and a quoted string are valid JSON but not objects, the two texts with an open
  // brace are cut off, and \xff is not UTF-8. An exception leaving decode would fail the test, so
  // parse errors have to end as nullopt.
  for (const auto* text : {"", "null", "[]", "\"text\"", "{", "{\"lang\": \"en\"", "\xff"}) {
    EXPECT_EQ(StudySnapshot::decode(text), std::nullopt) << text;
  }
}

TEST(LoadSnapshot, ReadsTheTextUnderItsKeyAndAnythingElseIsNoSnapshot) {
  const testing::TemporaryDirectory directory;
  auto store = *ios::UserDefaults::suite(directory.path(), "group.test");
  EXPECT_EQ(loadSnapshot(&store), std::nullopt) << "no key";
  EXPECT_EQ(loadSnapshot(nullptr), std::nullopt) << "no store";

  ASSERT_TRUE(store.setString(kSnapshotKey, validSnapshot().dump()));
  ASSERT_TRUE(loadSnapshot(&store));
  EXPECT_EQ(loadSnapshot(&store)->firstName, "Ana");

  // The data is the same as before, but stored as a structured value. Only a string under the key
  // is decoded.
  ASSERT_TRUE(store.set(kSnapshotKey, validSnapshot()));
  EXPECT_EQ(loadSnapshot(&store), std::nullopt) << "an object, not its text";
  ASSERT_TRUE(store.setInteger(kSnapshotKey, 7));
  EXPECT_EQ(loadSnapshot(&store), std::nullopt);
}

}  // namespace
}  // namespace widgets
