/*
 * Abstract contract for storing edits to a review sheet, so that users such as
 * ReviewSheetsRepositoryImpl depend on this interface and not on the Supabase client; results and
 * errors both travel through the returned future.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/lib/domains/shared/enums/review_sheet_quiz_type.hpp"
#include "app/lib/domains/shared/models/memo_card.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/lib/domains/shared/models/review_sheet_quiz.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// Writes the named columns of a sheet row and gives the row back; throws on any error.
class ReviewSheetsDataSource {
 public:
  virtual ~ReviewSheetsDataSource() = default;
  // Columns are named as in the row, such as "memo_cards"; a change in `sheet` whose column is not
  // named here is not stored.
  virtual tk::Future<ReviewSheet> updateReviewSheet(ReviewSheet sheet, std::vector<std::string> columns) = 0;
  virtual tk::Future<ReviewSheet> createQuiz(ReviewSheet sheet, std::int64_t itemsCount, ReviewSheetQuizType type) = 0;
  virtual tk::Future<ReviewSheet> updateQuiz(ReviewSheet sheet, ReviewSheetQuiz quiz) = 0;
  virtual tk::Future<ReviewSheet> deleteQuiz(ReviewSheet sheet, std::string quizId) = 0;
  virtual tk::Future<ReviewSheet> createMemoCard(MemoCard card, ReviewSheet sheet, std::string groupId) = 0;
  virtual tk::Future<ReviewSheet> updateMemoCard(MemoCard card, ReviewSheet sheet, std::string groupId) = 0;
  virtual tk::Future<ReviewSheet> deleteMemoCard(MemoCard card, ReviewSheet sheet) = 0;
};

}  // namespace quorvel
