/*
 * Passes a sheet and the id of the quiz to remove to the shared repository and returns its future,
 * holding the updated sheet or a failure.
 */
#pragma once

#include <memory>

#include "app/lib/domains/main/modules/sheets/domain/review_sheets_repository.hpp"

namespace quorvel {

class DeleteQuiz {
 public:
  explicit DeleteQuiz(std::shared_ptr<ReviewSheetsRepository> repository) : _repository(std::move(repository)) {}
  tk::Future<FailureOr<ReviewSheet>> call(ReviewSheet sheet, std::string quizId) const { return _repository->deleteQuiz(std::move(sheet), std::move(quizId)); }

 private:
  std::shared_ptr<ReviewSheetsRepository> _repository;
};

}  // namespace quorvel
