/*
 * Passes an edited card and its group's id to the shared repository, which takes the card before
 * the sheet; a group the sheet lacks gives a failure.
 */
#pragma once

#include <memory>

#include "app/lib/domains/main/modules/sheets/domain/review_sheets_repository.hpp"

namespace quorvel {

class UpdateMemoCard {
 public:
  explicit UpdateMemoCard(std::shared_ptr<ReviewSheetsRepository> repository) : _repository(std::move(repository)) {}
  tk::Future<FailureOr<ReviewSheet>> call(ReviewSheet sheet, MemoCard memoCard, std::string groupId) const { return _repository->updateMemoCard(std::move(memoCard), std::move(sheet), std::move(groupId)); }

 private:
  std::shared_ptr<ReviewSheetsRepository> _repository;
};

}  // namespace quorvel
