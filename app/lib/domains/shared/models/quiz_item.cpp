/*
 * Turns a quiz question, its answers and its learning status into JSON and back. The status is
 * stored as the number of its enumerator, so reordering the enum would change the meaning of
 * stored items.
 */
#include "app/lib/domains/shared/models/quiz_item.hpp"

#include <fmt/format.h>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"

namespace quorvel {

QuizItem QuizItem::fromJson(const Json& json) {
  auto id = Caster::cast<std::string>(json, "id");
  auto question = Caster::cast<std::string>(json, "question");
  auto moreInfos = Caster::cast<std::optional<std::string>>(json, "more_infos");
  auto statusIndex = Caster::cast<std::int64_t>(json, "learning_status", 0);
  // The index is checked before it is cast to the enum, so no value without an enumerator gets
  // into an item. Numbering starts at 0, so an index equal to the count already throws.
  if (statusIndex < 0 || static_cast<std::size_t>(statusIndex) >= enumCount<QuizItemLearningStatus>()) {
    throw JsonReadError(fmt::format("Unknown learning status: {}", statusIndex));
  }
  auto answers = Caster::castList<QuizItemAnswer>(PlainJson::field(json, "answers"), [](const Json& element) {
    return QuizItemAnswer::fromJson(PlainJson::asObject(element));
  });
  return {std::move(id), std::move(question), std::move(answers), static_cast<QuizItemLearningStatus>(statusIndex),
          std::move(moreInfos)};
}

Json QuizItem::toJson() const {
  Json json = Json::object();
  json["id"] = _id;
  json["question"] = _question;
  // The key is written even without a text, as null.
  json["more_infos"] = _moreInfos ? Json(*_moreInfos) : Json(nullptr);
  json["learning_status"] = static_cast<int>(_learningStatus);
  Json answers = Json::array();
  for (const auto& answer : _answers) answers.push_back(answer.toJson());
  json["answers"] = std::move(answers);
  return json;
}

QuizItem QuizItem::copyWith(QuizItemLearningStatus learningStatus) const {
  QuizItem copy = *this;
  copy._learningStatus = learningStatus;
  return copy;
}

}  // namespace quorvel
