/*
 * Implements the repository contract on top of a data source that reports errors as exceptions.
 * The overrides wrap their data source call in `guard`, so callers test a FailureOr in place of
 * catching standard exceptions.
 */
#pragma once

#include <memory>

#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source.hpp"
#include "app/lib/domains/main/modules/sheets/domain/review_sheets_repository.hpp"

namespace quorvel {

// The data source's exceptions become ServerFailure values with their text.
class ReviewSheetsRepositoryImpl final : public ReviewSheetsRepository {
 public:
  explicit ReviewSheetsRepositoryImpl(std::shared_ptr<ReviewSheetsDataSource> dataSource)
      : _dataSource(std::move(dataSource)) {}

  tk::Future<FailureOr<ReviewSheet>> updateReviewSheet(ReviewSheet sheet, std::vector<std::string> columns) override;
  tk::Future<FailureOr<ReviewSheet>> createQuiz(ReviewSheet sheet, std::int64_t itemsCount,
                                                ReviewSheetQuizType type) override;
  tk::Future<FailureOr<ReviewSheet>> updateQuiz(ReviewSheet sheet, ReviewSheetQuiz quiz) override;
  tk::Future<FailureOr<ReviewSheet>> deleteQuiz(ReviewSheet sheet, std::string quizId) override;
  tk::Future<FailureOr<ReviewSheet>> createMemoCard(MemoCard card, ReviewSheet sheet, std::string groupId) override;
  tk::Future<FailureOr<ReviewSheet>> updateMemoCard(MemoCard card, ReviewSheet sheet, std::string groupId) override;
  tk::Future<FailureOr<ReviewSheet>> deleteMemoCard(MemoCard card, ReviewSheet sheet) override;

 private:
  // Sees only errors carried by the future, so a data source has to report them that way and not
  // throw before returning it.
  static tk::Future<FailureOr<ReviewSheet>> guard(tk::Future<ReviewSheet> write);

  // Dereferenced without a check by the overrides, so it must not be null.
  std::shared_ptr<ReviewSheetsDataSource> _dataSource;
};

}  // namespace quorvel
