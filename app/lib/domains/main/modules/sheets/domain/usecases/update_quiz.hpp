/*
 * Passes a sheet and the new version of one quiz to the shared repository, where the quiz's id
 * decides which entry is replaced.
 */
#pragma once

#include <memory>

#include "app/lib/domains/main/modules/sheets/domain/review_sheets_repository.hpp"

namespace quorvel {

class UpdateQuiz {
 public:
  explicit UpdateQuiz(std::shared_ptr<ReviewSheetsRepository> repository) : _repository(std::move(repository)) {}
  tk::Future<FailureOr<ReviewSheet>> call(ReviewSheet sheet, ReviewSheetQuiz quiz) const { return _repository->updateQuiz(std::move(sheet), std::move(quiz)); }

 private:
  std::shared_ptr<ReviewSheetsRepository> _repository;
};

}  // namespace quorvel
