/*
 * Forwards sheet edits to the data source and turns its exceptions into failure values. The
 * forwarding methods do no work of their own: they move their arguments into the data source call
 * and hand the resulting future to `guard`, the one place where errors are converted.
 */
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"

#include <exception>

#include "app/lib/domains/shared/network/failures/server_failure.hpp"

namespace quorvel {

// Has to await inside the try, since errors held by the future surface only at co_await. Being
// static, it does not refer to the repository while it waits.
tk::Future<FailureOr<ReviewSheet>> ReviewSheetsRepositoryImpl::guard(tk::Future<ReviewSheet> write) {
  try {
    co_return co_await write;
  } catch (const std::exception& e) {
    // Only exceptions derived from std::exception become a ServerFailure; others pass on through
    // the returned future.
    co_return tl::unexpected<Failure>(ServerFailure(e.what()));
  }
}

tk::Future<FailureOr<ReviewSheet>> ReviewSheetsRepositoryImpl::updateReviewSheet(ReviewSheet sheet,
                                                                                 std::vector<std::string> columns) {
  return guard(_dataSource->updateReviewSheet(std::move(sheet), std::move(columns)));
}
tk::Future<FailureOr<ReviewSheet>> ReviewSheetsRepositoryImpl::createQuiz(ReviewSheet sheet, std::int64_t itemsCount,
                                                                          ReviewSheetQuizType type) {
  return guard(_dataSource->createQuiz(std::move(sheet), itemsCount, type));
}
tk::Future<FailureOr<ReviewSheet>> ReviewSheetsRepositoryImpl::updateQuiz(ReviewSheet sheet, ReviewSheetQuiz quiz) {
  return guard(_dataSource->updateQuiz(std::move(sheet), std::move(quiz)));
}
tk::Future<FailureOr<ReviewSheet>> ReviewSheetsRepositoryImpl::deleteQuiz(ReviewSheet sheet, std::string quizId) {
  return guard(_dataSource->deleteQuiz(std::move(sheet), std::move(quizId)));
}
tk::Future<FailureOr<ReviewSheet>> ReviewSheetsRepositoryImpl::createMemoCard(MemoCard card, ReviewSheet sheet,
                                                                              std::string groupId) {
  return guard(_dataSource->createMemoCard(std::move(card), std::move(sheet), std::move(groupId)));
}
// An unknown group id comes back from the data source as a failed future, so it too ends as a
// ServerFailure.
tk::Future<FailureOr<ReviewSheet>> ReviewSheetsRepositoryImpl::updateMemoCard(MemoCard card, ReviewSheet sheet,
                                                                              std::string groupId) {
  return guard(_dataSource->updateMemoCard(std::move(card), std::move(sheet), std::move(groupId)));
}
tk::Future<FailureOr<ReviewSheet>> ReviewSheetsRepositoryImpl::deleteMemoCard(MemoCard card, ReviewSheet sheet) {
  return guard(_dataSource->deleteMemoCard(std::move(card), std::move(sheet)));
}

}  // namespace quorvel
