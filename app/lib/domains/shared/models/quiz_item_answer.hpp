#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

// One answer of a quiz item. An open question keeps its reference answer as
// its first answer.
class QuizItemAnswer {
 public:
  static constexpr std::string_view kTypeName = "QuizItemAnswer";

  QuizItemAnswer(std::optional<std::string> id, std::string text, bool isCorrect)
      : _id(std::move(id)), _text(std::move(text)), _isCorrect(isCorrect) {}

  // `is_correct` is required: without it the answer is not read.
  static QuizItemAnswer fromJson(const Json& json);
  [[nodiscard]] Json toJson() const;

  [[nodiscard]] const std::optional<std::string>& id() const { return _id; }
  [[nodiscard]] const std::string& text() const { return _text; }
  [[nodiscard]] bool isCorrect() const { return _isCorrect; }

 private:
  std::optional<std::string> _id;
  std::string _text;
  bool _isCorrect;
};

}  // namespace quorvel
