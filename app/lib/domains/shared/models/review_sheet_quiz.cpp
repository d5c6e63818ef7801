/*
 * Reads a quiz from JSON, writes it back under the same keys and derives its progress from the
 * learning status of its items. fromJson fills a Fields value step by step and builds the quiz
 * last, so an exception leaves no half-read quiz behind. A quiz has no setters: copyWith returns a
 * changed copy, and withQuiz puts that copy in place of the old one in a list.
 */
#include "app/lib/domains/shared/models/review_sheet_quiz.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"

namespace quorvel {

ReviewSheetQuiz ReviewSheetQuiz::fromJson(const Json& json) {
  Fields fields;
  fields.id = PlainJson::string(json, "id");

  auto typeCode = Caster::cast<std::int64_t>(json, "type");
  auto type = reviewSheetQuizTypeFromCode(typeCode);
  // A quiz cannot exist without a known type, so an unknown code ends the read instead of falling
  // back to the default in Fields; the creation status below is treated alike.
  if (!type) throw JsonReadError(fmt::format("Unknown quiz type: {}", typeCode));
  fields.type = *type;

  fields.items = Caster::castList<QuizItem>(PlainJson::field(json, "items"), [](const Json& element) {
    return QuizItem::fromJson(PlainJson::asObject(element));
  });
  fields.itemsCount = Caster::cast<std::int64_t>(json, "items_count");

  auto statusCode = Caster::cast<std::int64_t>(json, "creation_status");
  auto status = creationStatusFromCode(statusCode);
  if (!status) throw JsonReadError(fmt::format("Unknown creation status code: {}", statusCode));
  fields.creationStatus = *status;

  // A null is tested first and leaves failCode empty without going through the typed read.
  if (!PlainJson::field(json, "fail_code").is_null()) {
    auto text = Caster::cast<std::optional<std::string>>(json, "fail_code");
    if (text) fields.failCode = reviewSheetQuizFailCodeFromCode(*text);
  }
  if (!PlainJson::field(json, "creation_action").is_null()) {
    fields.creationAction = reviewSheetQuizCreationActionFromCode(Caster::cast<std::int64_t>(json, "creation_action"));
  }
  if (auto updatedAt = Caster::cast<std::optional<std::string>>(json, "updated_at")) {
    fields.updatedAt = PlainJson::parseDate(*updatedAt);
  }
  // A null result counts as not shown.
  fields.successSheetShown = Caster::cast<std::optional<bool>>(json, "success_sheet_shown").value_or(false);
  return ReviewSheetQuiz(std::move(fields));
}

Json ReviewSheetQuiz::toJson() const {
  Json json = Json::object();
  json["id"] = _fields.id;
  json["type"] = code(_fields.type);
  Json items = Json::array();
  for (const auto& item : _fields.items) items.push_back(item.toJson());
  json["items"] = std::move(items);
  json["items_count"] = _fields.itemsCount;
  json["creation_status"] = code(_fields.creationStatus);
  // Empty optionals are written as explicit nulls, so the object has the same nine keys for every
  // quiz.
  json["fail_code"] = _fields.failCode ? Json(code(*_fields.failCode)) : Json(nullptr);
  json["creation_action"] = _fields.creationAction ? Json(code(*_fields.creationAction)) : Json(nullptr);
  json["updated_at"] = _fields.updatedAt ? Json(_fields.updatedAt->toUtc().toIso8601String()) : Json(nullptr);
  json["success_sheet_shown"] = _fields.successSheetShown;
  return json;
}

ReviewSheetQuiz ReviewSheetQuiz::copyWith(Changes changes) const {
  Fields fields = _fields;
  if (changes.creationStatus) fields.creationStatus = *changes.creationStatus;
  // An empty list that is present clears the items; only an absent one keeps them. Changes is
  // taken by value, which lets the list be moved.
  if (changes.items) fields.items = std::move(*changes.items);
  if (changes.successSheetShown) fields.successSheetShown = *changes.successSheetShown;
  return ReviewSheetQuiz(std::move(fields));
}

// Counted afresh on each call, so a copy with new items has nothing to update.
std::size_t ReviewSheetQuiz::learnedItemsCount() const {
  return static_cast<std::size_t>(std::count_if(_fields.items.begin(), _fields.items.end(), [](const QuizItem& item) {
    return item.learningStatus() == QuizItemLearningStatus::learned;
  }));
}

ProgressionState ReviewSheetQuiz::progressionState() const {
  // Needed because zero items would pass the first test below (0 >= 0) and count as acquired.
  if (_fields.items.empty()) return ProgressionState::notAcquired;
  // k >= 0.75 n and k >= 0.5 n, compared exactly in integers.
  const auto learned = learnedItemsCount();
  // The share is taken of the items held, not of itemsCount, which may differ.
  const auto total = _fields.items.size();
  // The higher threshold must come first, as it also meets the lower one. 3 of 4 gives 12 >= 12,
  // acquired; 2 of 3 gives 8 < 9, then 4 >= 3, inProgress; 1 of 3 fails both.
  if (learned * 4 >= total * 3) return ProgressionState::acquired;
  if (learned * 2 >= total) return ProgressionState::inProgress;
  return ProgressionState::notAcquired;
}

std::string ReviewSheetQuiz::toString() const {
  return fmt::format("ReviewSheetQuiz(id: {}, type: {}, items: {}, itemsCount: {}, creationStatus: {})", _fields.id,
                     enumToString(_fields.type), _fields.items.size(), _fields.itemsCount,
                     enumToString(_fields.creationStatus));
}

std::vector<ReviewSheetQuiz> withQuiz(const std::vector<ReviewSheetQuiz>& quizzes, const ReviewSheetQuiz& quiz) {
  std::vector<ReviewSheetQuiz> result;
  result.reserve(quizzes.size());
  for (const auto& existing : quizzes) result.push_back(existing.id() == quiz.id() ? quiz : existing);
  return result;
}

}  // namespace quorvel
