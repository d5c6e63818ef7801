/*
 * Runs a relaunch as a coroutine: it resolves the target to a generation, records its key and
 * shown start time, marks it locally, then posts the event and waits. Success keeps the recorded
 * start time and starts the follow-up; every other ending restores the earlier state. The two maps
 * of state outlive the request, so the query methods can tell whether a frame or entry still
 * belongs to the attempt that was relaunched.
 */
#include "app/lib/domains/shared/managers/relaunch/generation_relauncher.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <utility>

#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// Missing, or only characters with the Unicode White_Space property (no-break
// spaces included).
bool isBlank(const std::optional<std::string>& content) {
  if (!content) return true;
  const auto* text = reinterpret_cast<const std::uint8_t*>(content->data());
  const auto length = static_cast<std::int32_t>(content->size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(text, i, length, c);
    // U8_NEXT gives a negative value for malformed UTF-8, which therefore counts as content.
    if (c < 0 || !u_isUWhiteSpace(c)) return false;
  }
  return true;
}

// The time from which the backend takes a new attempt, from a 409 body.
std::optional<tk::DateTime> suspectAtOf(const ApiProxyResult& result) {
  const auto& body = result.responseBody();
  if (!body || !body->is_object()) return std::nullopt;
  auto it = body->find("suspect_at");
  if (it == body->end() || !it->is_string()) return std::nullopt;
  return tk::DateTime::parse(it->get_ref<const std::string&>());
}

}  // namespace

std::shared_ptr<GenerationRelauncher> GenerationRelauncher::create(
    std::shared_ptr<platform::supabase::SupabaseClient> client) {
  return std::make_shared<GenerationRelauncher>(std::make_shared<GenerationRelaunchRepository>(std::move(client)));
}

tk::Future<RelaunchOutcome> GenerationRelauncher::relaunch(ListenSheetStatus listen, MarkInProgress markInProgress,
                                                           std::optional<Podcast> podcast, ReviewSheet sheet,
                                                           RelaunchTarget target) {
  // The early returns below come before the attempt exists, so they have nothing to take back.
  const auto generation = trackedGeneration(sheet, target, podcast);
  if (!generation) co_return RelaunchIgnored{};
  const std::string key = generation->key();
  if (_inFlightKeys.contains(key)) co_return RelaunchIgnored{};
  if (target.kind() != RelaunchTargetKind::sheet && isBlank(sheet.content())) {
    co_return RelaunchBlocked{RelaunchBlockedReason::emptySheet, std::nullopt};
  }

  // Taken back however the request ends without being accepted: refused,
  // thrown, or dropped unanswered with this frame. A key left in flight would
  // block its button for good, and a mark without a running request would
  // show a generation that is not happening.
  struct Attempt {
    std::shared_ptr<GenerationRelauncher> owner;
    std::string key;
    // The outer optional is empty when the key had no record; the inner one is empty when the
    // record held no start time. Rolling back erases in the first case and writes the empty value
    // back in the second.
    std::optional<std::optional<std::string>> previousStartedAt;
    UndoMark undo;

    void accept() {
      // The recorded start time stays, since frames are still compared with it after the request.
      // Clearing the owner turns the destructor's rollback into a no-op.
      owner->_inFlightKeys.erase(key);
      owner.reset();
    }
    void rollBack() noexcept {
      if (!owner) return;
      if (previousStartedAt) {
        owner->_startedAtByKey[key] = *previousStartedAt;
      } else {
        owner->_startedAtByKey.erase(key);
      }
      owner->_inFlightKeys.erase(key);
      // Released before the undo runs, so a second rollback cannot repeat it.
      owner.reset();
      if (undo) {
        // An exception leaving this noexcept function would end the program, so it is logged
        // instead.
        try {
          undo();
        } catch (...) {
          tk::Log::console("(([ERROR] GenerationRelauncher->relaunch : undo failed");
        }
      }
    }
    ~Attempt() { rollBack(); }
  } attempt{shared_from_this(), key, std::nullopt, nullptr};

  // No suspension lies between the in-flight check and this insert, so a second call cannot slip
  // in between on the same thread.
  _inFlightKeys.insert(key);
  if (auto it = _startedAtByKey.find(key); it != _startedAtByKey.end()) attempt.previousStartedAt = it->second;
  _startedAtByKey[key] = generation->timeEntry ? generation->timeEntry->startedAt() : std::nullopt;
  // Called after the key and start time are recorded, so whatever the mark triggers already sees
  // the key in flight. If it throws, the attempt's destructor restores both.
  if (markInProgress) attempt.undo = markInProgress(*generation);

  std::optional<ApiProxyResult> result;
  try {
    result = co_await _repository->post(relaunchRequestBody(generation->type, sheet.id(), generation->quizId),
                                        std::string(route(generation->type)));
  } catch (...) {
    attempt.rollBack();
    throw;
  }

  if (!result->ok()) {
    tk::Log::debug("[GenerationRelauncher] relaunch {} refused: {} {}", key,
                   result->statusCode() ? std::to_string(*result->statusCode()) : std::string("null"),
                   result->error().value_or("null"));
    attempt.rollBack();
    // Only this refusal can carry a retry time; any other one is reported as a failed request
    // without a time.
    if (result->isRefusal(409, "generation_in_progress")) {
      co_return RelaunchBlocked{RelaunchBlockedReason::inProgress, suspectAtOf(*result)};
    }
    co_return RelaunchBlocked{RelaunchBlockedReason::requestFailed, std::nullopt};
  }

  attempt.accept();
  // The key has left the in-flight set by now, so only a first frame can still be judged stale. A
  // podcast passes an empty list of parts.
  if (listen) listen(sheet.id(), parts(generation->type));
  co_return RelaunchSent{};
}

std::optional<std::string> GenerationRelauncher::relaunchStartedAtFor(const std::string& key) const {
  auto it = _startedAtByKey.find(key);
  if (it == _startedAtByKey.end()) return std::nullopt;
  return it->second;
}

bool GenerationRelauncher::isAwaitingNewAttempt(const std::string& key,
                                                const std::optional<GenerationTimeEntry>& entry) const {
  if (_inFlightKeys.contains(key)) return true;
  auto it = _startedAtByKey.find(key);
  if (it == _startedAtByKey.end()) return false;
  // A missing entry compares like one without a start time. With "10:00" recorded, an entry
  // showing "10:00" is still the old attempt and one showing "10:05" is not.
  const std::optional<std::string> shown = entry ? entry->startedAt() : std::nullopt;
  return it->second == shown;
}

bool GenerationRelauncher::isStaleFrame(const std::string& key, const std::optional<GenerationTimeEntry>& entry,
                                        bool isFirstFrame) const {
  if (_inFlightKeys.contains(key)) return true;
  // A later frame is accepted even if it still shows the old start time.
  return isFirstFrame && isAwaitingNewAttempt(key, entry);
}

}  // namespace quorvel
