#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/creation_status.hpp"
#include "app/lib/domains/shared/enums/review_sheet_status_part.hpp"
#include "app/lib/domains/shared/enums/row_text_progression_block_status.hpp"

namespace quorvel {

// The creation status of each generated part of a sheet (the row's `status`).
class ReviewSheetStatus {
 public:
  ReviewSheetStatus(CreationStatus content, CreationStatus metadata, CreationStatus training, CreationStatus memoCards)
      : _content(content), _metadata(metadata), _training(training), _memoCards(memoCards) {}

  // All four parts not started.
  static ReviewSheetStatus fake();

  // Throws JsonReadError for an unknown code.
  static CreationStatus getSheetStatusFromInt(std::int64_t code);

  // Plain reads: a missing key, a non-number or an unknown code fails.
  static ReviewSheetStatus fromJson(const Json& json);
  [[nodiscard]] Json toJson() const;

  struct Changes {
    std::optional<CreationStatus> content;
    std::optional<CreationStatus> memoCards;
    std::optional<CreationStatus> metadata;
    std::optional<CreationStatus> training;
  };
  // An absent part keeps its current value.
  [[nodiscard]] ReviewSheetStatus copyWith(const Changes& changes) const;

  [[nodiscard]] CreationStatus content() const { return _content; }
  [[nodiscard]] CreationStatus metadata() const { return _metadata; }
  [[nodiscard]] CreationStatus training() const { return _training; }
  [[nodiscard]] CreationStatus memoCards() const { return _memoCards; }
  [[nodiscard]] CreationStatus part(ReviewSheetStatusPart part) const;

  // [content, metadata, content]: the content counts twice in the progress bar.
  [[nodiscard]] std::vector<CreationStatus> progressionSteps() const;
  // How many of the progression steps are done (0 to 3).
  [[nodiscard]] int progressionCount() const;

  // The three rows of the generation-status sheet.
  [[nodiscard]] RowTextProgressionBlockStatus subjectAnalysisStep() const;
  [[nodiscard]] RowTextProgressionBlockStatus sheetCreationStep() const;
  [[nodiscard]] RowTextProgressionBlockStatus contentFormattingStep() const;

  [[nodiscard]] std::string toString() const;
  friend bool operator==(const ReviewSheetStatus&, const ReviewSheetStatus&) = default;

 private:
  CreationStatus _content;
  CreationStatus _metadata;
  CreationStatus _training;
  CreationStatus _memoCards;
};

}  // namespace quorvel
