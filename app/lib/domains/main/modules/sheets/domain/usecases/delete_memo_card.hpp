/*
 * Passes a card deletion on to the shared repository, swapping the arguments on the way: callers
 * give the sheet first, the repository takes the card first.
 */
#pragma once

#include <memory>

#include "app/lib/domains/main/modules/sheets/domain/review_sheets_repository.hpp"

namespace quorvel {

class DeleteMemoCard {
 public:
  explicit DeleteMemoCard(std::shared_ptr<ReviewSheetsRepository> repository) : _repository(std::move(repository)) {}
  tk::Future<FailureOr<ReviewSheet>> call(ReviewSheet sheet, MemoCard memoCard) const { return _repository->deleteMemoCard(std::move(memoCard), std::move(sheet)); }

 private:
  std::shared_ptr<ReviewSheetsRepository> _repository;
};

}  // namespace quorvel
