/*
 * Checks how Caster turns JSON into typed values: what a read returns, when it throws
 * JsonReadError, and which failures reach analytics and the console. Single-key reads run from one
 * table, where each row pairs a JSON value with a reader lambda whose result is turned back into
 * JSON for comparison. List reads use a small element type whose factory calls Caster itself, so
 * the report of the inner read and the skip by the list can be told apart. The Caster tests open
 * their analytics scope before the reads they check. A last test covers firstWhereOrNull on its
 * own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/extensions/iterable_extension.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// A read's result as JSON (null for an empty optional), so one table holds
// every kind of read.
template <class T>
Json asJson(const T& value) {
  // Chosen at compile time: a plain integer or bool has no dereference, so the optional branch
  // must not be compiled for it.
  if constexpr (requires { value.has_value(); }) {
    return value ? Json(*value) : Json(nullptr);
  } else {
    return Json(value);
  }
}

// One row of the table: the input, the read to run on it and the outcome.
struct CastCase {
  const char* name;
  Json row;
  // Erases the target type, so reads of text, integers, bools and objects fit in one table.
  std::function<Json(const Json&)> read;
  std::optional<Json> expected;  // nullopt: the read fails
  // Independent of failing: "text_absent" returns "" and is still reported, while
  // "optional_absent" returns null in silence.
  bool reported;
};

// Text needs no default: an absent, null or wrong value reads as "" with a report, where the
// integer and bool reads below throw.
const auto text = [](const Json& row) { return asJson(Caster::cast<std::string>(row, "k")); };
const auto optionalInt = [](const Json& row) { return asJson(Caster::cast<std::optional<std::int64_t>>(row, "k")); };
// The default replaces an absent or wrong value, but the read is still reported.
const auto intOrZero = [](const Json& row) { return asJson(Caster::cast<std::int64_t>(row, "k", 0)); };
const auto requiredInt = [](const Json& row) { return asJson(Caster::cast<std::int64_t>(row, "k")); };
const auto requiredBool = [](const Json& row) { return asJson(Caster::cast<bool>(row, "k")); };
const auto requiredObject = [](const Json& row) { return asJson(Caster::cast<Json>(row, "k")); };
// With an optional target the default stands in only for a value of the wrong type; null stays an
// empty optional and is not reported.
const auto optionalTextOrDefault = [](const Json& row) {
  return asJson(Caster::cast<std::optional<std::string>>(row, "k", std::string("d")));
};

class CasterTable : public ::testing::TestWithParam<CastCase> {};

TEST_P(CasterTable, ReadsReportsAndFailsAsTheReadingTableSays) {
  const CastCase& c = GetParam();
  testing::AnalyticsTestScope analytics;
  tk::Log::ScopedCapture console;

  // Tests whether a result is expected at all. Json(nullptr) is a value here, so an empty optional
  // takes this branch and only std::nullopt expects a throw.
  if (c.expected) {
    EXPECT_EQ(c.read(c.row), *c.expected);
  } else {
    EXPECT_THROW(c.read(c.row), JsonReadError);
  }
  if (c.reported) {
    EXPECT_THAT(analytics.errors(), ElementsAre("json_parsing_error"));
    // Must stop the test when there is no line, since the next check indexes the first one.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_THAT(console.lines()[0], StartsWith("Error casting key 'k': Error casting 'k'"));
  } else {
    EXPECT_THAT(analytics.errors(), IsEmpty());
    EXPECT_THAT(console.lines(), IsEmpty());
  }
}

// Numbers are not converted: 7.0 is refused as an integer, and so is 1 as a bool.
// 18446744073709551615 is 2^64 - 1, above the int64 maximum, and counts as a wrong type instead of
// wrapping. The last two rows look up a key in something that is not an object, which behaves like
// an absent key. Row names become test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Caster, CasterTable,
    ::testing::Values(
        CastCase{"text_present", {{"k", "x"}}, text, Json("x"), false},
        CastCase{"text_absent", Json::object(), text, Json(""), true},
        CastCase{"text_null", {{"k", nullptr}}, text, Json(""), true},
        CastCase{"text_number", {{"k", 5}}, text, Json(""), true},
        CastCase{"optional_absent", Json::object(), optionalInt, Json(nullptr), false},
        CastCase{"optional_null", {{"k", nullptr}}, optionalInt, Json(nullptr), false},
        CastCase{"optional_present", {{"k", 7}}, optionalInt, Json(7), false},
        CastCase{"optional_text", {{"k", "7"}}, optionalInt, Json(nullptr), true},
        CastCase{"optional_double", {{"k", 7.0}}, optionalInt, Json(nullptr), true},
        CastCase{"optional_too_big", Json::parse(R"({"k":18446744073709551615})"), optionalInt, Json(nullptr), true},
        CastCase{"default_absent", Json::object(), intOrZero, Json(0), true},
        CastCase{"default_text", {{"k", "x"}}, intOrZero, Json(0), true},
        CastCase{"default_present", {{"k", 3}}, intOrZero, Json(3), false},
        CastCase{"optional_with_default_null", {{"k", nullptr}}, optionalTextOrDefault, Json(nullptr), false},
        CastCase{"optional_with_default_wrong", {{"k", 1}}, optionalTextOrDefault, Json("d"), true},
        CastCase{"required_absent", Json::object(), requiredInt, std::nullopt, true},
        CastCase{"required_wrong", {{"k", "1"}}, requiredInt, std::nullopt, true},
        CastCase{"required_present", {{"k", -4}}, requiredInt, Json(-4), false},
        CastCase{"bool_present", {{"k", true}}, requiredBool, Json(true), false},
        CastCase{"bool_number", {{"k", 1}}, requiredBool, std::nullopt, true},
        CastCase{"object_present", {{"k", {{"a", 1}}}}, requiredObject, Json{{"a", 1}}, false},
        CastCase{"object_list", {{"k", Json::array()}}, requiredObject, std::nullopt, true},
        CastCase{"lookup_on_list_text", Json::array({1}), text, Json(""), true},
        CastCase{"lookup_on_null_required", Json(nullptr), requiredInt, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Caster, RequiredFailureNamesTheKeyInTheConsoleLineAndTheError) {
  testing::AnalyticsTestScope analytics;
  tk::Log::ScopedCapture console;
  try {
    Caster::cast<std::int64_t>(Json::object(), "id");
    // Without this, a read that returned normally would skip the catch block unnoticed.
    FAIL() << "the read should fail";
  } catch (const JsonReadError& error) {
    // An absent key is described as null, the same as a key holding null.
    EXPECT_EQ(std::string(error.what()), "Error casting 'id' to type int: found null");
  }
  EXPECT_THAT(console.lines(), ElementsAre("Error casting key 'id': Error casting 'id' to type int: found null"));
  EXPECT_EQ(analytics.errors().size(), 1u);
}

struct Thing {
  static constexpr std::string_view kTypeName = "Thing";
  std::int64_t id;
  static Thing fromJson(const Json& json) {
    // Thrown before any Caster read, so a non-object element leaves no analytics error; a bad "id"
    // is reported by the cast below before it reaches the list.
    if (!json.is_object()) throw JsonReadError("not an object");
    return Thing{Caster::cast<std::int64_t>(json, "id")};
  }
};

TEST(Caster, ListSkipsABadElementWithAConsoleLineOnly) {
  testing::AnalyticsTestScope analytics;
  tk::Log::ScopedCapture console;
  // The 42 in the middle is dropped and its neighbours keep their order, giving ids 1 and 3.
  auto things = Caster::castList<Thing>(Json::parse(R"([{"id":1}, 42, {"id":3}])"), Thing::fromJson);
  ASSERT_EQ(things.size(), 2u);
  EXPECT_EQ(things[0].id, 1);
  EXPECT_EQ(things[1].id, 3);
  EXPECT_THAT(console.lines(), ElementsAre("Error casting element: not an object"));
  EXPECT_THAT(analytics.errors(), IsEmpty());
}

TEST(Caster, AnElementThatFailsATypedReadIsReportedByThatReadAndSkipped) {
  testing::AnalyticsTestScope analytics;
  tk::Log::ScopedCapture console;
  auto things = Caster::castList<Thing>(Json::parse(R"([{"id":"x"}, {"id":2}])"), Thing::fromJson);
  ASSERT_EQ(things.size(), 1u);
  EXPECT_THAT(analytics.errors(), ElementsAre("json_parsing_error"));
  // The first line comes from the failed read of "id", the second from the list skipping the
  // element. Analytics hears only of the first.
  ASSERT_EQ(console.lines().size(), 2u);
  EXPECT_THAT(console.lines()[1], StartsWith("Error casting element: Error casting 'id'"));
}

TEST(Caster, ANonListFailsAfterOneReportAndAnEmptyListIsFine) {
  // Json("[]") is a string that looks like a list; it is not parsed and fails like the others.
  for (const Json& value : {Json(nullptr), Json::object(), Json("[]")}) {
    testing::AnalyticsTestScope analytics;
    tk::Log::ScopedCapture console;
    try {
      Caster::castList<Thing>(value, Thing::fromJson);
      FAIL() << value.dump();
    } catch (const JsonReadError& error) {
      EXPECT_THAT(error.what(), StartsWith("Error casting list to type List<Thing>: found "));
    }
    EXPECT_THAT(analytics.errors(), ElementsAre("json_parsing_error"));
    // Unlike a failed key read, a failed list read reports to analytics without a console line.
    EXPECT_THAT(console.lines(), IsEmpty());
  }
  testing::AnalyticsTestScope analytics;
  EXPECT_THAT(Caster::castList<Thing>(Json::array(), Thing::fromJson), IsEmpty());
  EXPECT_THAT(analytics.errors(), IsEmpty());
}

TEST(FirstWhereOrNull, StopsAtTheFirstMatchAndNeverTestsAnEmptySequence) {
  std::vector<int> empty;
  int calls = 0;
  EXPECT_EQ(firstWhereOrNull(empty, [&](int) { return ++calls, true; }), nullptr);
  EXPECT_EQ(calls, 0);

  std::vector<int> values{1, 4, 6, 8};
  // The count is still 0 here. 1 fails and 4 matches, so the predicate runs twice and 6 and 8 are
  // never tested.
  const int* found = firstWhereOrNull(values, [&](int v) { return ++calls, v % 2 == 0; });
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, 4);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace quorvel
