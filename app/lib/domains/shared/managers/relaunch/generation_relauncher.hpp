#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/lib/domains/shared/enums/review_sheet_status_part.hpp"
#include "app/lib/domains/shared/managers/relaunch/generation_relaunch_repository.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_outcome.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_target.hpp"
#include "app/lib/domains/shared/managers/relaunch/tracked_generation.hpp"
#include "app/lib/domains/shared/models/generation_time_entry.hpp"
#include "app/lib/domains/shared/models/podcast.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// Starts the realtime follow-up of a sheet for these parts.
using ListenSheetStatus = std::function<void(std::int64_t sheetId, std::vector<ReviewSheetStatusPart> parts)>;
// Takes back a local "in progress" mark.
using UndoMark = std::function<void()>;
// Marks the generation in progress locally and gives the way back. The undo
// also runs when a request is dropped unanswered (at shutdown too), so it must
// be safe to call after the mark's owner has gone.
using MarkInProgress = std::function<UndoMark(const TrackedGeneration&)>;

// Relaunches stalled or failed generations: one request in flight per
// generation key, an optimistic local mark taken back on refusal, and the
// memory of the start time each generation showed when it was relaunched, so
// that frames and buttons still describing that old attempt read as running.
class GenerationRelauncher : public std::enable_shared_from_this<GenerationRelauncher> {
 public:
  static std::shared_ptr<GenerationRelauncher> create(std::shared_ptr<platform::supabase::SupabaseClient> client);
  explicit GenerationRelauncher(std::shared_ptr<GenerationRelaunchRepository> repository)
      : _repository(std::move(repository)) {}

  // Sends the relaunch of `target` on `sheet`. Ignored when the target
  // matches nothing or the same generation is already being relaunched;
  // blocked without a request when a memo-card, quiz or podcast target has a
  // sheet without content. On success starts the follow-up with the type's
  // parts; on refusal undoes the mark.
  tk::Future<RelaunchOutcome> relaunch(ListenSheetStatus listen, MarkInProgress markInProgress,
                                       std::optional<Podcast> podcast, ReviewSheet sheet, RelaunchTarget target);

  // The start time the generation showed when last relaunched (nothing when
  // never relaunched, or when it showed none).
  [[nodiscard]] std::optional<std::string> relaunchStartedAtFor(const std::string& key) const;
  // True while the relaunch of `key` runs, and after it while `entry` still
  // shows the start time of the relaunched attempt.
  [[nodiscard]] bool isAwaitingNewAttempt(const std::string& key,
                                          const std::optional<GenerationTimeEntry>& entry) const;
  // Whether a frame's value for `key` describes the attempt the user has just
  // relaunched: always while the request runs; afterwards only the first
  // frame of a subscription, which may be a read made before the relaunch.
  [[nodiscard]] bool isStaleFrame(const std::string& key, const std::optional<GenerationTimeEntry>& entry,
                                  bool isFirstFrame) const;

  [[nodiscard]] bool isInFlight(const std::string& key) const { return _inFlightKeys.contains(key); }

 private:
  std::shared_ptr<GenerationRelaunchRepository> _repository;
  std::set<std::string> _inFlightKeys;
  std::map<std::string, std::optional<std::string>> _startedAtByKey;
};

}  // namespace quorvel
