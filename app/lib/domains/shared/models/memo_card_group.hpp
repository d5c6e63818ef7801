/*
 * Defines a named, ordered list of memo cards without setters: to change the cards, copyWith
 * builds a second group with the same id and name, while fromJson and toJson carry the group and
 * its cards from and to JSON.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/models/memo_card.hpp"

namespace quorvel {

// The group owns its cards by value, so the reference returned by cards() is valid only while the
// group lives.
class MemoCardGroup {
 public:
  static constexpr std::string_view kTypeName = "MemoCardGroup";

  MemoCardGroup(std::string id, std::string name, std::vector<MemoCard> cards)
      : _id(std::move(id)), _name(std::move(name)), _cards(std::move(cards)) {}

  static MemoCardGroup fromJson(const Json& json);
  [[nodiscard]] Json toJson() const;
  // The same group with the given cards.
  [[nodiscard]] MemoCardGroup copyWith(std::vector<MemoCard> cards) const { return {_id, _name, std::move(cards)}; }

  [[nodiscard]] const std::string& id() const { return _id; }
  [[nodiscard]] const std::string& name() const { return _name; }
  [[nodiscard]] const std::vector<MemoCard>& cards() const { return _cards; }

 private:
  std::string _id;
  std::string _name;
  std::vector<MemoCard> _cards;
};

}  // namespace quorvel
