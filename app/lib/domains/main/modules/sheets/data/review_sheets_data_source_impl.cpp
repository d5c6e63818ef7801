/*
 * Turns edits of a review sheet into updates of its row in the Supabase table `review_sheets`. The
 * quiz and memo-card methods build a changed copy of the sheet they were given and pass it to
 * `write` with the columns to store; the reply is parsed into the sheet returned. Quizzes and card
 * groups are stored as whole lists, so the sheet passed in must hold the current ones. Creating a
 * quiz also invokes a server function once the row is stored.
 */
#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"

#include <algorithm>
#include <stdexcept>

#include "app/lib/domains/shared/network/wire_json.hpp"
#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "toolkit/base/crypto.hpp"

namespace quorvel {

// Maps each of six random bytes to a digit by its remainder modulo 36: byte 200 leaves 20, which
// is 'k'. The cast to unsigned char keeps the index from going negative.
std::string ReviewSheetsDataSourceImpl::shortId() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  auto bytes = tk::randomBytes(6);
  std::string id;
  for (auto byte : bytes) id += kDigits[static_cast<unsigned char>(byte) % 36];
  return id;
}

// Static, with the client passed by value, so the coroutine frame owns what it needs while
// awaiting and does not depend on the data source staying alive.
tk::Future<ReviewSheet> ReviewSheetsDataSourceImpl::write(std::shared_ptr<platform::supabase::SupabaseClient> client,
                                                          ReviewSheet sheet, std::vector<std::string> columns) {
  const Json full = sheet.toJson();
  nlohmann::json values = nlohmann::json::object();
  for (const auto& column : columns) {
    // A name that the sheet's JSON lacks is skipped without an error, so a misspelt column is
    // simply not written.
    if (auto it = full.find(column); it != full.end()) values[column] = nlohmann::json(*it);
  }
  // `select().single()` asks for the updated row back as one object, so an id that matches no row
  // is an error, not an empty result.
  auto response =
      co_await client->from("review_sheets").update(values).eq("id", sheet.id()).select().single().execute();
  co_return ReviewSheet::fromJson(fromWire(response.data));
}

tk::Future<ReviewSheet> ReviewSheetsDataSourceImpl::updateReviewSheet(ReviewSheet sheet,
                                                                      std::vector<std::string> columns) {
  return write(_client, std::move(sheet), std::move(columns));
}

tk::Future<ReviewSheet> ReviewSheetsDataSourceImpl::createQuiz(ReviewSheet sheet, std::int64_t itemsCount,
                                                               ReviewSheetQuizType type) {
  // Copied before the first await, so that nothing after it needs `this`.
  auto client = _client;
  const auto now = ClockUtil::nowLocal();
  ReviewSheetQuiz quiz({.id = shortId(), .type = type, .items = {}, .itemsCount = itemsCount,
                        .creationStatus = CreationStatus::inProgress, .failCode = std::nullopt,
                        .creationAction = ReviewSheetQuizCreationAction::create, .updatedAt = now,
                        .successSheetShown = false});
  auto quizzes = sheet.quizzes();
  quizzes.push_back(quiz);
  auto status = sheet.status().copyWith({.training = CreationStatus::inProgress});
  auto updated = sheet.copyWith(sheet.category(), {.quizzes = quizzes, .status = status, .updatedAt = now});
  // The row is stored before the function is invoked, because the request body carries only the
  // sheet id and a version; the quiz's type and item count are on the row.
  auto stored = co_await write(client, updated, {"quizzes", "updated_at", "status"});
  std::exception_ptr failure;
  try {
    platform::supabase::FunctionInvokeOptions options;
    options.body = nlohmann::json{{"sheet_id", sheet.id()}, {"version", "2"}};
    co_await client->functions().invoke("create-training", std::move(options));
  } catch (...) {
    // C++ forbids co_await inside a catch handler, so the error is kept here and the failure write
    // happens after the block.
    failure = std::current_exception();
  }
  // The caller gets the row as first written, with the new quiz still in progress.
  if (!failure) co_return stored;
  // Nothing will generate this quiz: say so on the row rather than leave it in progress.
  auto failedQuizzes = stored.quizzes();
  for (auto& q : failedQuizzes) {
    if (q.id() == quiz.id()) q = q.copyWith({.creationStatus = CreationStatus::failed});
  }
  auto failed = stored.copyWith(stored.category(), {.quizzes = failedQuizzes,
                                                    .status = stored.status().copyWith({.training = CreationStatus::failed}),
                                                    .updatedAt = stored.updatedAt()});
  try {
    co_await write(client, failed, {"quizzes", "status"});
  } catch (...) {
    // The generation error is the one to report.
  }
  std::rethrow_exception(failure);
}

// Drops the quiz with the same id and appends the new one, so an edited quiz moves to the end: [a,
// b, c] with b edited becomes [a, c, b]. An unknown id just adds a quiz.
tk::Future<ReviewSheet> ReviewSheetsDataSourceImpl::updateQuiz(ReviewSheet sheet, ReviewSheetQuiz quiz) {
  std::vector<ReviewSheetQuiz> quizzes;
  for (const auto& q : sheet.quizzes()) {
    if (q.id() != quiz.id()) quizzes.push_back(q);
  }
  quizzes.push_back(std::move(quiz));
  auto updated = sheet.copyWith(sheet.category(), {.quizzes = quizzes, .updatedAt = sheet.updatedAt()});
  return write(_client, updated, {"quizzes"});
}

tk::Future<ReviewSheet> ReviewSheetsDataSourceImpl::deleteQuiz(ReviewSheet sheet, std::string quizId) {
  std::vector<ReviewSheetQuiz> quizzes;
  for (const auto& q : sheet.quizzes()) {
    if (q.id() != quizId) quizzes.push_back(q);
  }
  auto updated = sheet.copyWith(sheet.category(), {.quizzes = quizzes, .updatedAt = sheet.updatedAt()});
  return write(_client, updated, {"quizzes"});
}

// The new card goes in front of its group's cards. With no groups yet, a first one is created and
// `groupId` is not used; an id that matches no group falls back to the first.
tk::Future<ReviewSheet> ReviewSheetsDataSourceImpl::createMemoCard(MemoCard card, ReviewSheet sheet,
                                                                   std::string groupId) {
  auto groups = sheet.memoCardsGroups();
  if (groups.empty()) {
    groups.emplace_back(shortId(), "", std::vector<MemoCard>{card});
  } else {
    auto target = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.id() == groupId; });
    if (target == groups.end()) target = groups.begin();
    std::vector<MemoCard> cards{card};
    cards.insert(cards.end(), target->cards().begin(), target->cards().end());
    *target = target->copyWith(std::move(cards));
  }
  auto updated = sheet.copyWith(sheet.category(), {.memoCardsGroups = groups});
  return write(_client, updated, {"memo_cards", "updated_at"});
}

tk::Future<ReviewSheet> ReviewSheetsDataSourceImpl::updateMemoCard(MemoCard card, ReviewSheet sheet,
                                                                   std::string groupId) {
  auto groups = sheet.memoCardsGroups();
  auto target = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.id() == groupId; });
  if (target == groups.end()) {
    // Returned as a failed future, not thrown: this method is no coroutine, so a throw would
    // escape before the repository's `guard` could await it and turn it into a failure.
    return tk::Future<ReviewSheet>::error(std::make_exception_ptr(std::runtime_error("Unknown memo card group: " + groupId)));
  }
  // The edited card moves to the front of its group: [a, b, c] with c edited becomes [c, a, b].
  std::vector<MemoCard> cards{card};
  for (const auto& c : target->cards()) {
    if (c.id() != card.id()) cards.push_back(c);
  }
  *target = target->copyWith(std::move(cards));
  auto updated = sheet.copyWith(sheet.category(), {.memoCardsGroups = groups});
  return write(_client, updated, {"memo_cards", "updated_at"});
}

// Needs no group id, because the card is filtered out of every group; a group left without cards
// stays in the sheet.
tk::Future<ReviewSheet> ReviewSheetsDataSourceImpl::deleteMemoCard(MemoCard card, ReviewSheet sheet) {
  auto groups = sheet.memoCardsGroups();
  for (auto& group : groups) {
    std::vector<MemoCard> cards;
    for (const auto& c : group.cards()) {
      if (c.id() != card.id()) cards.push_back(c);
    }
    group = group.copyWith(std::move(cards));
  }
  auto updated = sheet.copyWith(sheet.category(), {.memoCardsGroups = groups});
  return write(_client, updated, {"memo_cards", "updated_at"});
}

}  // namespace quorvel
