/*
 * Declares the edits that use cases can make to a review sheet without knowing how it is stored.
 * The operations return a future of FailureOr, so a caller must test for failure before reading
 * the sheet.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/lib/domains/shared/enums/review_sheet_quiz_type.hpp"
#include "app/lib/domains/shared/models/memo_card.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/lib/domains/shared/models/review_sheet_quiz.hpp"
#include "app/lib/domains/shared/network/failures/failure.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// Edits of an existing sheet row; each gives the row as stored after the
// write, or a ServerFailure.
class ReviewSheetsRepository {
 public:
  virtual ~ReviewSheetsRepository() = default;
  // `columns` selects what is stored: a field changed in `sheet` but not named there is left out
  // of the write.
  virtual tk::Future<FailureOr<ReviewSheet>> updateReviewSheet(ReviewSheet sheet, std::vector<std::string> columns) = 0;
  virtual tk::Future<FailureOr<ReviewSheet>> createQuiz(ReviewSheet sheet, std::int64_t itemsCount,
                                                        ReviewSheetQuizType type) = 0;
  virtual tk::Future<FailureOr<ReviewSheet>> updateQuiz(ReviewSheet sheet, ReviewSheetQuiz quiz) = 0;
  virtual tk::Future<FailureOr<ReviewSheet>> deleteQuiz(ReviewSheet sheet, std::string quizId) = 0;
  // The card comes before the sheet in the memo-card operations, whereas the use cases that update
  // and delete a card take the sheet first.
  virtual tk::Future<FailureOr<ReviewSheet>> createMemoCard(MemoCard card, ReviewSheet sheet, std::string groupId) = 0;
  virtual tk::Future<FailureOr<ReviewSheet>> updateMemoCard(MemoCard card, ReviewSheet sheet, std::string groupId) = 0;
  virtual tk::Future<FailureOr<ReviewSheet>> deleteMemoCard(MemoCard card, ReviewSheet sheet) = 0;
};

}  // namespace quorvel
