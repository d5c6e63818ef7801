/*
 * Stores chosen columns of an edited sheet through the shared repository; the caller must name
 * each column it changed, or that change is not written.
 */
#pragma once

#include <memory>

#include "app/lib/domains/main/modules/sheets/domain/review_sheets_repository.hpp"

namespace quorvel {

class UpdateReviewSheet {
 public:
  explicit UpdateReviewSheet(std::shared_ptr<ReviewSheetsRepository> repository) : _repository(std::move(repository)) {}
  tk::Future<FailureOr<ReviewSheet>> call(ReviewSheet sheet, std::vector<std::string> columns) const { return _repository->updateReviewSheet(std::move(sheet), std::move(columns)); }

 private:
  std::shared_ptr<ReviewSheetsRepository> _repository;
};

}  // namespace quorvel
