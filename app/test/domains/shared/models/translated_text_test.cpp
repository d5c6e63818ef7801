/*
 * Checks small value types and enum helpers: a text in five languages, language codes, coaches,
 * advice types, the stored daily advice and revision steps. The tests share no state. Lookups by
 * code want the exact spelling or number and give an empty optional when nothing matches, which
 * leaves the choice of a default to whoever calls them.
 */
#include "app/lib/domains/shared/models/translated_text.hpp"

#include <gtest/gtest.h>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/enums/coach.hpp"
#include "app/lib/domains/shared/enums/coach_advice_type.hpp"
#include "app/lib/domains/shared/enums/language.hpp"
#include "app/lib/domains/shared/enums/revision_time_step.hpp"
#include "app/lib/domains/shared/enums/status.hpp"
#include "app/lib/domains/shared/models/daily_coach_advice.hpp"

namespace quorvel {
namespace {

TEST(TranslatedText, EachSlotFallsBackToTheFirstTextInFrEnEsDeNlOrder) {
  struct Case {
    Json value;
    TranslatedText expected;
  };
  const Json german = "Geschichte";
  // An empty or non-text entry counts as missing. With just nl and es given, es comes first in the
  // order, so it fills fr, en and de too, while nl keeps its own text. A plain string fills the
  // five slots; null, a number or a list leaves them empty.
  for (const Case& c : {
           Case{Json{{"en", "Maths"}}, {"Maths", "Maths", "Maths", "Maths", "Maths"}},
           Case{Json{{"fr", ""}, {"en", "History"}, {"de", german}},
                {"History", "History", "History", "Geschichte", "History"}},
           Case{Json{{"nl", "Wiskunde"}, {"es", "Matemáticas"}},
                {"Matemáticas", "Matemáticas", "Matemáticas", "Matemáticas", "Wiskunde"}},
           Case{Json{{"fr", 3}}, {"", "", "", "", ""}},
           Case{Json{{"fr", "Physique"}, {"en", Json::array()}},
                {"Physique", "Physique", "Physique", "Physique", "Physique"}},
           Case{Json("Physique"), {"Physique", "Physique", "Physique", "Physique", "Physique"}},
           Case{Json(nullptr), {"", "", "", "", ""}},
           Case{Json(42), {"", "", "", "", ""}},
           Case{Json::array({"fr"}), {"", "", "", "", ""}},
       }) {
    EXPECT_EQ(TranslatedText::fromDynamic(c.value), c.expected) << c.value;
  }
}

TEST(Language, CodesTargetNamesAndFlags) {
  EXPECT_EQ(languageFromCode("it"), Language::it);
  // Codes are matched in lower case, so "FR" is as unknown as "pt".
  EXPECT_EQ(languageFromCode("FR"), std::nullopt);
  EXPECT_EQ(languageFromCode("pt"), std::nullopt);
  EXPECT_EQ(languageFromCode(std::nullopt), std::nullopt);
  EXPECT_EQ(targetName(Language::de), "Deutsch");
  // The two code points are the regional indicators U and S, so English is shown with the flag of
  // the United States.
  EXPECT_EQ(flag(Language::en), "\U0001F1FA\U0001F1F8");
  EXPECT_EQ(enumToString(Language::de), "Language.de");
}

TEST(Coach, ReferencesPicturesAndBothFallbacks) {
  EXPECT_EQ(refNumber(Coach::velina), 1);
  EXPECT_EQ(coachFromRef(4), Coach::orvo);
  // References start at 1, so 0 names no coach.
  EXPECT_EQ(coachFromRef(0), std::nullopt);
  EXPECT_EQ(picture(Coach::dasko), "lib/domains/shared/assets/images/coaches/normal/dasko/dasko.webp");
  EXPECT_EQ(circleMulticolor(Coach::ilke), "lib/domains/shared/assets/images/coaches/circle_multicolor/ilke/ilke.webp");
  // Keys are numbered from 1 while the list is indexed from 0, hence attribute 3 at index 2.
  EXPECT_EQ(attributeKeys(Coach::orvo)[2], "coach_orvo_attribute_3");
  EXPECT_EQ(descriptionKey(Coach::velina), "coach_velina_description");
  // The info bubble's fallback is ilke (the profile's own is velina).
  EXPECT_EQ(infoBubbleCoach(std::nullopt), Coach::ilke);
  EXPECT_EQ(infoBubbleCoach(9), Coach::ilke);
  EXPECT_EQ(infoBubbleCoach(2), Coach::dasko);
}

TEST(CoachAdviceType, IdentifiersAndAdviceKeys) {
  EXPECT_EQ(coachAdviceTypeFromIdentifier("stress-management"), CoachAdviceType::stressManagement);
  // The stored form has hyphens, and the enumerator's own spelling is not accepted in its place.
  EXPECT_EQ(coachAdviceTypeFromIdentifier("stressManagement"), std::nullopt);
  EXPECT_EQ(storedIdentifier(CoachAdviceType::mentalHealth), "mental-health");
  // Going through the enum's values means that a newly added type is expected to have 20 keys
  // unless it is named here.
  for (auto type : enumValues<CoachAdviceType>()) {
    EXPECT_EQ(adviceKeys(type).size(), type == CoachAdviceType::stressManagement ? 30u : 20u);
  }
  EXPECT_EQ(adviceKeys(CoachAdviceType::mentalHealth).front(), "coach_advice_type_mental_health_advice_1");
  EXPECT_EQ(adviceKeys(CoachAdviceType::stressManagement).back(), "coach_advice_type_stress_management_advice_30");
  EXPECT_EQ(enumToString(CoachAdviceType::stressManagement), "CoachAdviceType.stressManagement");

  // The type is kept as the text given. This one is the enumerator's spelling, which
  // coachAdviceTypeFromIdentifier refuses, yet it passes through writing and reading unchanged.
  DailyCoachAdvice advice("stressManagement", "Respire.", "2025-02-02T23:00:00.000Z");
  EXPECT_EQ(advice.toJson().dump(),
            R"({"type":"stressManagement","advice":"Respire.","date":"2025-02-02T23:00:00.000Z"})");
  auto back = DailyCoachAdvice::fromJson(advice.toJson());
  EXPECT_EQ(back.type(), "stressManagement");
  EXPECT_EQ(back.advice(), "Respire.");
  EXPECT_EQ(back.date(), "2025-02-02T23:00:00.000Z");
  // The date is missing here, and the read throws instead of filling one in.
  EXPECT_THROW(DailyCoachAdvice::fromJson(Json{{"type", "tips"}, {"advice", "x"}}), JsonReadError);
}

TEST(RevisionTimeStep, MinutesAndKeys) {
  EXPECT_EQ(revisionTimeStepFromMinutes(60), RevisionTimeStep::step5);
  // Minutes are not rounded to a neighbouring step: 50 gives nothing.
  EXPECT_EQ(revisionTimeStepFromMinutes(50), std::nullopt);
  EXPECT_EQ(minutes(RevisionTimeStep::step6), 120);
  EXPECT_EQ(descKey(RevisionTimeStep::step6), "revision_time_step_step6");
  EXPECT_EQ(enumToString(Status::error), "Status.error");
}

}  // namespace
}  // namespace quorvel
