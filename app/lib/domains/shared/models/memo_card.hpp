#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/memo_card_type.hpp"

namespace quorvel {

class MemoCard {
 public:
  static constexpr std::string_view kTypeName = "MemoCard";

  MemoCard(std::string id, std::string question, std::string answer, std::optional<MemoCardType> type)
      : _id(std::move(id)), _question(std::move(question)), _answer(std::move(answer)), _type(type) {}

  // An unknown or non-text `type` reads as none, without a report.
  static MemoCard fromJson(const Json& json);
  // `type` is written only when the card has one.
  [[nodiscard]] Json toJson() const;

  [[nodiscard]] const std::string& id() const { return _id; }
  [[nodiscard]] const std::string& question() const { return _question; }
  [[nodiscard]] const std::string& answer() const { return _answer; }
  [[nodiscard]] std::optional<MemoCardType> type() const { return _type; }

 private:
  std::string _id;
  std::string _question;
  std::string _answer;
  std::optional<MemoCardType> _type;
};

}  // namespace quorvel
