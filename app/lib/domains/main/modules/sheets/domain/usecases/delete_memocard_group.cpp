/*
 * Deletes a group by filtering it out of the sheet's list and storing the `memo_cards` column; an
 * id that matches no group still writes the unchanged list.
 */
#include "app/lib/domains/main/modules/sheets/domain/usecases/delete_memocard_group.hpp"

#include <exception>

#include "app/lib/domains/shared/network/failures/server_failure.hpp"

namespace quorvel {

tk::Future<FailureOr<ReviewSheet>> DeleteMemocardGroup::call(ReviewSheet sheet, std::string groupId) const {
  // Held by the coroutine frame, so the repository outlives the await even if this use case does
  // not.
  auto repository = _repository;
  try {
    std::vector<MemoCardGroup> groups;
    for (const auto& group : sheet.memoCardsGroups()) {
      if (group.id() != groupId) groups.push_back(group);
    }
    auto updated = sheet.copyWith(sheet.category(), {.memoCardsGroups = groups, .updatedAt = sheet.updatedAt()});
    auto written = co_await repository->updateReviewSheet(updated, {"memo_cards"});
    if (!written) co_return tl::unexpected(written.error());
    co_return updated;
  } catch (const std::exception& e) {
    co_return tl::unexpected<Failure>(ServerFailure(e.what()));
  }
}

}  // namespace quorvel
