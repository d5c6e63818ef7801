#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/network/failures/server_failure.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "app/test/support/backend_fixture.hpp"
#include "app/test/support/sheet_rows.hpp"
#include "toolkit/async/completer.hpp"

namespace quorvel::testing {

// Column writes whose answers the test gives: each call waits until the test
// completes it with answer(ok), unless `autoAnswer` says how to answer at once.
class ScriptedSheetWrites final : public ReviewSheetsRepository {
 public:
  // A write as requested: the whole sheet and the names of the columns to save.
  struct Call {
    ReviewSheet sheet;
    std::vector<std::string> columns;
  };

  // True accepts each write at once and false refuses it; reset it to hold writes open. Turn it
  // back on only when nothing is waiting, since `answer` serves the oldest write and not the
  // newest.
  std::optional<bool> autoAnswer = true;
  std::vector<Call> calls;

  // Answers the oldest waiting write, so `waiting()` must not be zero. With writes A and B open,
  // answer(false) fails A and answer(true) then completes B with calls[1].
  void answer(bool ok) {
    // Taken off the queue before it completes, so code that runs on completion can start another
    // write without disturbing this one.
    auto completer = std::move(_pending.front());
    _pending.pop_front();
    if (ok) {
      completer.complete(calls.at(_answered++).sheet);
    } else {
      // A refused write also uses up its place in `calls`; otherwise the next success would return
      // the wrong sheet.
      ++_answered;
      completer.complete(tl::unexpected<Failure>(ServerFailure("write refused")));
    }
  }
  [[nodiscard]] std::size_t waiting() const { return _pending.size(); }

  tk::Future<FailureOr<ReviewSheet>> updateReviewSheet(ReviewSheet sheet, std::vector<std::string> columns) override {
    calls.push_back({sheet, std::move(columns)});
    _pending.emplace_back();
    // The future must be taken before an automatic answer, which removes the completer from the
    // queue.
    auto future = _pending.back().future();
    if (autoAnswer) answer(*autoAnswer);
    return future;
  }
  tk::Future<FailureOr<ReviewSheet>> createQuiz(ReviewSheet, std::int64_t, ReviewSheetQuizType) override { return refused(); }
  tk::Future<FailureOr<ReviewSheet>> updateQuiz(ReviewSheet, ReviewSheetQuiz) override { return refused(); }
  tk::Future<FailureOr<ReviewSheet>> deleteQuiz(ReviewSheet, std::string) override { return refused(); }
  tk::Future<FailureOr<ReviewSheet>> createMemoCard(MemoCard, ReviewSheet, std::string) override { return refused(); }
  tk::Future<FailureOr<ReviewSheet>> updateMemoCard(MemoCard, ReviewSheet, std::string) override { return refused(); }
  tk::Future<FailureOr<ReviewSheet>> deleteMemoCard(MemoCard, ReviewSheet) override { return refused(); }

 private:
  // Operations other than the column update fail at once, so a test that reaches one gets a
  // failure instead of waiting without end.
  static tk::Future<FailureOr<ReviewSheet>> refused() {
    return tk::Future<FailureOr<ReviewSheet>>::value(tl::unexpected<Failure>(ServerFailure("not scripted")));
  }
  std::deque<tk::Completer<FailureOr<ReviewSheet>>> _pending;
  // Index in `calls` of the oldest unanswered write. `calls` therefore holds `_answered` plus
  // `_pending.size()` entries, and a test must not clear it between writes.
  std::size_t _answered = 0;
};

struct RecordingReminders final : LaunchSheetsReminders {
  std::vector<std::size_t> counts;
  tk::Future<void> call(std::size_t sheetCount) override {
    counts.push_back(sheetCount);
    return tk::Future<void>::value();
  }
};

struct FixedTargetLanguage final : TargetLanguageProvider {
  // Unset by default, which plays an app without a target language.
  std::optional<Language> language;
  std::optional<Language> targetLanguage() const override { return language; }
};

struct RecordingNavigator final : AppNavigator {
  std::vector<std::string> locations;
  void replace(std::string location) override { locations.push_back(std::move(location)); }
};

struct RecordingBanners final : BannerPresenter {
  std::vector<std::string> errors;
  void showError(const ViewContext&, std::string text) override { errors.push_back(std::move(text)); }
};

struct FakeView final : ViewContext {
  // Set to false to play a view that has gone away while work was still running.
  bool isMounted = true;
  bool mounted() const override { return isMounted; }
};

// A signed-in sheets manager over the scripted backend, an in-memory offline
// cache and recording stand-ins for the later subsystems.
struct SheetsManagerFixture : BackendFixture {
  std::shared_ptr<ScriptedSheetWrites> writes = std::make_shared<ScriptedSheetWrites>();
  std::shared_ptr<RecordingReminders> reminders = std::make_shared<RecordingReminders>();
  std::shared_ptr<FixedTargetLanguage> appLanguage = std::make_shared<FixedTargetLanguage>();
  std::shared_ptr<RecordingNavigator> navigator = std::make_shared<RecordingNavigator>();
  std::shared_ptr<RecordingBanners> banners = std::make_shared<RecordingBanners>();
  std::shared_ptr<OfflineLaunchCache> cache = std::make_shared<OfflineLaunchCache>(prefs);

  // Now is after the test rows were written (March 2025).
  SheetsManagerFixture() { clock.setWallTime(tk::Clock::WallTime{std::chrono::seconds{1748736000}}); }

  using BackendFixture::await;
  // The using declaration above keeps the base overloads visible beside this one. A future that is
  // not done once the loop is idle fails the test here, and `get` passes on the error of a failed
  // one. The assertion leaves only this helper, not the calling test.
  void await(tk::Future<void> future) {
    loop.runUntilIdle();
    ASSERT_TRUE(future.isDone());
    future.get();
  }

  // Calling it twice gives two managers over the same cache and preferences, so the second can
  // play a relaunch after the first.
  std::shared_ptr<ReviewSheetsManager> makeManager() {
    return ReviewSheetsManager::create({.client = client(),
                                        .updateReviewSheet = std::make_shared<UpdateReviewSheet>(writes),
                                        .launchSheetsReminders = reminders,
                                        .appManager = appLanguage,
                                        .cache = cache,
                                        .preferences = prefs,
                                        .navigator = navigator,
                                        .banners = banners});
  }

  // The test row with another id, name and last-opened time.
  static Json row(std::int64_t id, const std::string& lastOpenedAt = "2025-03-03T18:00:00.000Z",
                  const std::string& name = "Sheet") {
    // Only the id, name and opening time differ between rows; folder, quizzes and cards are the
    // same in each.
    auto r = sheetRow();
    r["id"] = id;
    r["name"] = name;
    r["last_opened_at"] = lastOpenedAt;
    return r;
  }
  static ReviewSheet sheet(std::int64_t id, const std::string& lastOpenedAt = "2025-03-03T18:00:00.000Z",
                           const std::string& name = "Sheet") {
    return ReviewSheet::fromJson(row(id, lastOpenedAt, name));
  }
  // Keeps the order of the list, so comparing ids also checks the sorting.
  static std::vector<std::int64_t> ids(const std::vector<ReviewSheet>& sheets) {
    std::vector<std::int64_t> result;
    for (const auto& s : sheets) result.push_back(s.id());
    return result;
  }
  // The manager's list loaded from these rows.
  void load(ReviewSheetsManager& manager, std::vector<Json> rows) {
    // The answer has to be queued before the fetch asks for it. The rows are converted from the
    // models' JSON type to the plain one for the response.
    http->enqueue(Answer::json(200, nlohmann::json(Json(rows))));
    await(manager.fetchSheets());
  }
  // Matches `part` anywhere in the URL, query included. The pointers lead into the transport's
  // log, so use them before more requests are sent.
  std::vector<const platform::HttpRequest*> requestsTo(const std::string& part) const {
    std::vector<const platform::HttpRequest*> found;
    for (const auto& request : http->requests()) {
      if (request.url.find(part) != std::string::npos) found.push_back(&request);
    }
    return found;
  }
};

// The manager's tests start signed in, with helpers over the user's cached sheets.
struct SignedInSheetsManagerFixture : SheetsManagerFixture {
  void SetUp() override { signIn(); }

  std::vector<std::int64_t> cachedIds() {
    // No cached entry and an empty one both give an empty list here.
    auto cached = await(cache->loadSheetsForUser(kUserId));
    return cached ? ids(*cached) : std::vector<std::int64_t>{};
  }
  // Waits until the save is done, so a manager made afterwards finds the sheets.
  void seedCache(std::vector<ReviewSheet> sheets) { await(cache->saveSheetsForUser(kUserId, std::move(sheets))); }
  // Converts to UTC first, so the text does not depend on the local zone; an absent time gives an
  // empty string.
  static std::string iso(const std::optional<tk::DateTime>& time) { return time ? time->toUtc().toIso8601String() : ""; }
};

}  // namespace quorvel::testing
