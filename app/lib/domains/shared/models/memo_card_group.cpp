/*
 * Turns a group and its cards into JSON and back, leaving the form of each card to MemoCard.
 */
#include "app/lib/domains/shared/models/memo_card_group.hpp"

#include "app/lib/domains/shared/managers/analytics_manager.hpp"

namespace quorvel {

MemoCardGroup MemoCardGroup::fromJson(const Json& json) {
  auto id = Caster::cast<std::string>(json, "id");
  auto name = Caster::cast<std::string>(json, "name");
  // Each element passes through asObject before MemoCard reads its keys.
  auto cards = Caster::castList<MemoCard>(PlainJson::field(json, "cards"), [](const Json& element) {
    return MemoCard::fromJson(PlainJson::asObject(element));
  });
  return {std::move(id), std::move(name), std::move(cards)};
}

Json MemoCardGroup::toJson() const {
  Json json = Json::object();
  json["id"] = _id;
  json["name"] = _name;
  // A group without cards still writes an empty array, not null.
  Json cards = Json::array();
  for (const auto& card : _cards) cards.push_back(card.toJson());
  json["cards"] = std::move(cards);
  return json;
}

}  // namespace quorvel
