/*
 * Holds one quiz question as a value: the constructor moves its arguments into private fields, and
 * the accessors only read them. There is no setter, so a new learning status goes through
 * copyWith, which hands back another item. The JSON pair turns the same value into a stored object
 * and back.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/quiz_item_learning_status.hpp"
#include "app/lib/domains/shared/models/quiz_item_answer.hpp"

namespace quorvel {

// One question of a quiz with its answers and the user's learning status.
class QuizItem {
 public:
  static constexpr std::string_view kTypeName = "QuizItem";

  QuizItem(std::string id, std::string question, std::vector<QuizItemAnswer> answers,
           QuizItemLearningStatus learningStatus, std::optional<std::string> moreInfos)
      : _id(std::move(id)),
        _question(std::move(question)),
        _answers(std::move(answers)),
        _learningStatus(learningStatus),
        _moreInfos(std::move(moreInfos)) {}

  static QuizItem fromJson(const Json& json);
  // Keys: id, question, more_infos, learning_status, answers.
  [[nodiscard]] Json toJson() const;
  // Const and returned by value: the item it is called on keeps its old status, so a caller must
  // store the result.
  [[nodiscard]] QuizItem copyWith(QuizItemLearningStatus learningStatus) const;

  // The accessors that return references point into this item, so a reference must not outlive it.
  [[nodiscard]] const std::string& id() const { return _id; }
  [[nodiscard]] const std::string& question() const { return _question; }
  [[nodiscard]] const std::vector<QuizItemAnswer>& answers() const { return _answers; }
  [[nodiscard]] QuizItemLearningStatus learningStatus() const { return _learningStatus; }
  // An explanation shown with the correction.
  [[nodiscard]] const std::optional<std::string>& moreInfos() const { return _moreInfos; }

 private:
  std::string _id;
  std::string _question;
  std::vector<QuizItemAnswer> _answers;
  QuizItemLearningStatus _learningStatus;
  std::optional<std::string> _moreInfos;
};

}  // namespace quorvel
