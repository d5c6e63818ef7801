/*
 * Converts one quiz answer between its JSON object and its value form, with the same three keys in
 * both directions.
 */
#include "app/lib/domains/shared/models/quiz_item_answer.hpp"

#include "app/lib/domains/shared/managers/analytics_manager.hpp"

namespace quorvel {

QuizItemAnswer QuizItemAnswer::fromJson(const Json& json) {
  auto id = Caster::cast<std::optional<std::string>>(json, "id");
  auto text = Caster::cast<std::string>(json, "text", std::string());
  auto isCorrect = Caster::cast<bool>(json, "is_correct");
  return {std::move(id), std::move(text), isCorrect};
}

Json QuizItemAnswer::toJson() const {
  Json json = Json::object();
  // A missing id is written as an explicit null, so the key is present either way.
  json["id"] = _id ? Json(*_id) : Json(nullptr);
  json["text"] = _text;
  json["is_correct"] = _isCorrect;
  return json;
}

}  // namespace quorvel
