/*
 * Hands a sheet, an item count and a quiz type to the shared repository and returns its future as
 * is, so errors arrive as failure values.
 */
#pragma once

#include <memory>

#include "app/lib/domains/main/modules/sheets/domain/review_sheets_repository.hpp"

namespace quorvel {

class CreateQuiz {
 public:
  explicit CreateQuiz(std::shared_ptr<ReviewSheetsRepository> repository) : _repository(std::move(repository)) {}
  tk::Future<FailureOr<ReviewSheet>> call(ReviewSheet sheet, std::int64_t itemsCount, ReviewSheetQuizType type) const { return _repository->createQuiz(std::move(sheet), itemsCount, type); }

 private:
  std::shared_ptr<ReviewSheetsRepository> _repository;
};

}  // namespace quorvel
