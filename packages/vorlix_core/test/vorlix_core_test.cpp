/*
 * Checks two value types on their own, with no channel or event loop: how an initialization answer
 * is read and printed, and how user attributes are written as JSON, compared and hashed. The
 * answer tests run a table of inputs through one loop, so a new case is one more row. The
 * attribute tests turn on the difference between a field that is absent and one that is present
 * but empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "packages/vorlix_core/vorlix_user_attributes.hpp"

namespace {

using vorlix::VorlixInitResult;
using vorlix::VorlixInitStatus;
using vorlix::VorlixUnavailableReason;
using vorlix::VorlixUserAttributes;

// Status and reason are read separately, so one being unusable does not affect the other: "ready"
// with "disabled" keeps both, and "unavailable" with "quota" keeps only the status.
TEST(VorlixInitResult, ReadsStatusAndReasonIndependently) {
  struct Case {
    tk::EncodableValue answer;
    VorlixInitResult expected;
    std::string text;
  };
  // A default-made result stands for status unknown with no reason. Matching is exact, so "Ready"
  // with a capital falls there, as do a number, an empty map and the word "unknown" itself.
  const std::vector<Case> cases{
      {nullptr, {}, "VorlixInitResult(unknown)"},
      {"ready", {}, "VorlixInitResult(unknown)"},
      {tk::EncodableMap{}, {}, "VorlixInitResult(unknown)"},
      {tk::EncodableMap{{"status", "ready"}}, {.status = VorlixInitStatus::ready}, "VorlixInitResult(ready)"},
      {tk::EncodableMap{{"status", "notConfigured"}}, {.status = VorlixInitStatus::notConfigured},
       "VorlixInitResult(notConfigured)"},
      {tk::EncodableMap{{"status", "unavailable"}, {"reason", "disabled"}},
       {.status = VorlixInitStatus::unavailable, .reason = VorlixUnavailableReason::disabled},
       "VorlixInitResult(unavailable, disabled)"},
      {tk::EncodableMap{{"status", "ready"}, {"reason", "disabled"}},
       {.status = VorlixInitStatus::ready, .reason = VorlixUnavailableReason::disabled},
       "VorlixInitResult(ready, disabled)"},
      {tk::EncodableMap{{"status", "unavailable"}, {"reason", "quota"}}, {.status = VorlixInitStatus::unavailable},
       "VorlixInitResult(unavailable)"},
      {tk::EncodableMap{{"status", "Ready"}}, {}, "VorlixInitResult(unknown)"},
      {tk::EncodableMap{{"status", 1}, {"reason", true}}, {}, "VorlixInitResult(unknown)"},
      {tk::EncodableMap{{"status", "unknown"}}, {}, "VorlixInitResult(unknown)"},
  };
  for (const auto& c : cases) {
    const auto result = VorlixInitResult::fromMap(c.answer);
    EXPECT_EQ(result, c.expected) << c.answer;
    EXPECT_EQ(result.toString(), c.text) << c.answer;
  }
}

// Fields come out in a fixed order, whichever of them are set, and the text form is the same JSON
// wrapped in the type's name.
TEST(VorlixUserAttributes, MapFormHoldsOnlyTheFieldsGiven) {
  EXPECT_EQ(VorlixUserAttributes{}.toMap().dump(), "{}");
  // The custom entries are given as level, class but come out as class, level, because std::map
  // keeps its keys sorted.
  const VorlixUserAttributes some{.email = "a@b.test", .customAttributes = {{{"level", "3"}, {"class", "B"}}}};
  EXPECT_EQ(some.toMap().dump(), R"({"email":"a@b.test","customAttributes":{"class":"B","level":"3"}})");
  // An empty custom map that was set is still written, as {}, unlike one that was never set.
  const VorlixUserAttributes all{.email = "a@b.test", .name = "Ana", .language = "fr", .plan = "premium",
                                 .customAttributes = std::map<std::string, std::string>{}};
  EXPECT_EQ(all.toMap().dump(),
            R"({"email":"a@b.test","name":"Ana","language":"fr","plan":"premium","customAttributes":{}})");
  EXPECT_EQ(all.toString(), "VorlixUserAttributes(" + all.toMap().dump() + ")");
}

// Equal values have to hash equally to work as keys in an unordered container. The two maps are
// filled in opposite orders but hold the same sorted entries.
TEST(VorlixUserAttributes, EqualValuesHashEqualWhateverTheOrderOfTheirCustomEntries) {
  std::map<std::string, std::string> forward;
  forward.emplace("a", "1");
  forward.emplace("b", "2");
  std::map<std::string, std::string> backward;
  backward.emplace("b", "2");
  backward.emplace("a", "1");
  const VorlixUserAttributes first{.name = "Ana", .customAttributes = forward};
  const VorlixUserAttributes second{.name = "Ana", .customAttributes = backward};
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::hash<VorlixUserAttributes>{}(first), std::hash<VorlixUserAttributes>{}(second));

  // Each row differs from the first value in one way: no custom map, an empty one, the values
  // swapped between keys, the same text in another field, or an extra plan.
  const std::vector<VorlixUserAttributes> different{
      {.name = "Ana"},
      {.name = "Ana", .customAttributes = std::map<std::string, std::string>{}},
      {.name = "Ana", .customAttributes = {{{"a", "2"}, {"b", "1"}}}},
      {.email = "Ana"},
      {.name = "Ana", .plan = "free", .customAttributes = forward},
  };
  for (const auto& other : different) {
    EXPECT_NE(first, other) << other.toString();
    // Hashes of unequal values may collide in general, so this holds for these particular values
    // and is no rule for others.
    EXPECT_NE(std::hash<VorlixUserAttributes>{}(first), std::hash<VorlixUserAttributes>{}(other)) << other.toString();
  }
}

}  // namespace
