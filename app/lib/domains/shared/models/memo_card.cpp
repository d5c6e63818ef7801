/*
 * Turns a memo card into JSON and back, with its three texts read through Caster and its optional
 * type matched by name.
 */
#include "app/lib/domains/shared/models/memo_card.hpp"

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"

namespace quorvel {

MemoCard MemoCard::fromJson(const Json& json) {
  auto id = Caster::cast<std::string>(json, "id");
  auto question = Caster::cast<std::string>(json, "question");
  auto answer = Caster::cast<std::string>(json, "answer");
  std::optional<MemoCardType> type;
  // get_ref needs a JSON string, so the is_string test has to come first; any other value leaves
  // the type empty.
  if (const Json& value = PlainJson::field(json, "type"); value.is_string()) {
    type = enumByName<MemoCardType>(value.get_ref<const std::string&>());
  }
  return {std::move(id), std::move(question), std::move(answer), type};
}

Json MemoCard::toJson() const {
  Json json = Json::object();
  json["id"] = _id;
  json["question"] = _question;
  json["answer"] = _answer;
  if (_type) json["type"] = enumName(*_type);
  return json;
}

}  // namespace quorvel
