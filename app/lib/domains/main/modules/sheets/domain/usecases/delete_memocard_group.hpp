#pragma once

#include <memory>
#include <string>

#include "app/lib/domains/main/modules/sheets/domain/review_sheets_repository.hpp"

namespace quorvel {

// Removes a memo-card group. Works on a copy: the caller's sheet changes only
// by taking the returned one, which happens only once the write succeeded.
class DeleteMemocardGroup {
 public:
  explicit DeleteMemocardGroup(std::shared_ptr<ReviewSheetsRepository> repository)
      : _repository(std::move(repository)) {}

  // The given sheet without the group (not the row read back), or the failure.
  tk::Future<FailureOr<ReviewSheet>> call(ReviewSheet sheet, std::string groupId) const;

 private:
  std::shared_ptr<ReviewSheetsRepository> _repository;
};

}  // namespace quorvel
