/*
 * Converts the four part statuses between integer codes and enum values, and derives from them
 * what the progress display shows. Only the content and metadata statuses feed the progress count
 * and the three step rows; training and memo cards are just stored and handed out. Nothing derived
 * is kept, so each call reflects the current four values.
 */
#include "app/lib/domains/shared/models/review_sheet_status.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"

namespace quorvel {

ReviewSheetStatus ReviewSheetStatus::fake() {
  return {CreationStatus::notStarted, CreationStatus::notStarted, CreationStatus::notStarted,
          CreationStatus::notStarted};
}

CreationStatus ReviewSheetStatus::getSheetStatusFromInt(std::int64_t code) {
  auto status = creationStatusFromCode(code);
  if (!status) throw JsonReadError(fmt::format("Unknown creation status code: {}", code));
  return *status;
}

ReviewSheetStatus ReviewSheetStatus::fromJson(const Json& json) {
  auto content = getSheetStatusFromInt(PlainJson::integer(json, "content"));
  auto metadata = getSheetStatusFromInt(PlainJson::integer(json, "metadata"));
  auto training = getSheetStatusFromInt(PlainJson::integer(json, "training"));
  auto memoCards = getSheetStatusFromInt(PlainJson::integer(json, "memo_cards"));
  // The constructor takes four values of one type, so swapping two here would still compile.
  return {content, metadata, training, memoCards};
}

Json ReviewSheetStatus::toJson() const {
  Json json = Json::object();
  json["content"] = code(_content);
  json["metadata"] = code(_metadata);
  json["training"] = code(_training);
  json["memo_cards"] = code(_memoCards);
  return json;
}

ReviewSheetStatus ReviewSheetStatus::copyWith(const Changes& changes) const {
  // Changes declares its members in another order than the constructor takes them, so they are
  // matched by name.
  return {changes.content.value_or(_content), changes.metadata.value_or(_metadata),
          changes.training.value_or(_training), changes.memoCards.value_or(_memoCards)};
}

CreationStatus ReviewSheetStatus::part(ReviewSheetStatusPart part) const {
  switch (part) {
    case ReviewSheetStatusPart::content:
      return _content;
    case ReviewSheetStatusPart::metadata:
      return _metadata;
    case ReviewSheetStatusPart::training:
      return _training;
    case ReviewSheetStatusPart::memoCards:
      return _memoCards;
  }
  // Reached only by a value without a case above.
  return _content;
}

std::vector<CreationStatus> ReviewSheetStatus::progressionSteps() const { return {_content, _metadata, _content}; }

// Content done with metadata in progress gives 2, metadata done alone gives 1.
int ReviewSheetStatus::progressionCount() const {
  auto steps = progressionSteps();
  return static_cast<int>(std::count(steps.begin(), steps.end(), CreationStatus::done));
}

// Follows the metadata status alone, one result for each value.
RowTextProgressionBlockStatus ReviewSheetStatus::subjectAnalysisStep() const {
  switch (_metadata) {
    case CreationStatus::notStarted:
      return RowTextProgressionBlockStatus::pending;
    case CreationStatus::inProgress:
      return RowTextProgressionBlockStatus::loading;
    case CreationStatus::done:
      return RowTextProgressionBlockStatus::success;
    case CreationStatus::failed:
      return RowTextProgressionBlockStatus::error;
  }
  return RowTextProgressionBlockStatus::pending;
}

RowTextProgressionBlockStatus ReviewSheetStatus::sheetCreationStep() const {
  // A failure of either part is tested first, so it wins even when the other part is done.
  if (_content == CreationStatus::failed || _metadata == CreationStatus::failed) {
    return RowTextProgressionBlockStatus::error;
  }
  if (_content == CreationStatus::done) return RowTextProgressionBlockStatus::success;
  // The content row loads as soon as the metadata is done, even if the content has not started.
  // While the metadata is unfinished the row stays pending, also for content in progress.
  if (_metadata == CreationStatus::done) return RowTextProgressionBlockStatus::loading;
  return RowTextProgressionBlockStatus::pending;
}

// Unlike the other two rows, this one never reports loading. With content done and metadata in
// progress, sheetCreationStep already gives success while this stays pending.
RowTextProgressionBlockStatus ReviewSheetStatus::contentFormattingStep() const {
  if (_content == CreationStatus::failed || _metadata == CreationStatus::failed) {
    return RowTextProgressionBlockStatus::error;
  }
  if (_content == CreationStatus::done && _metadata == CreationStatus::done) {
    return RowTextProgressionBlockStatus::success;
  }
  return RowTextProgressionBlockStatus::pending;
}

std::string ReviewSheetStatus::toString() const {
  return "ReviewSheetStatus(content: " + enumToString(_content) + ", metadata: " + enumToString(_metadata) +
         ", training: " + enumToString(_training) + ", memoCards: " + enumToString(_memoCards) + ")";
}

}  // namespace quorvel
