#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/lib/domains/shared/models/podcast.hpp"
#include "app/lib/domains/shared/network/repositories/courses/podcast_repository.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/stream_subscription.hpp"

namespace quorvel {

// The last known podcast of each watched sheet, followed through the sheet's
// realtime `podcasts` rows. A requested generation shows at once as in
// progress and is rolled back when the request is refused. Listeners are told
// after every change.
//
// Every write to a sheet's entry moves that sheet's revision on. A rollback
// puts the old entry back only while the entry is still the one its own mark
// wrote, so a row the stream brought meanwhile, or a later request's mark, is
// never overwritten by an older answer. Marks made while another one on the
// same sheet waits for its answer stack on it: a refusal gives the entry back
// to the mark below (still waiting, or accepted), or to what was there before
// when that one was refused as well, whatever order the answers come in.
class PodcastManager final : public tk::ChangeNotifier, public std::enable_shared_from_this<PodcastManager> {
 public:
  static std::shared_ptr<PodcastManager> create(std::shared_ptr<platform::supabase::SupabaseClient> client);
  explicit PodcastManager(std::shared_ptr<platform::supabase::SupabaseClient> client);

  // The sheet's podcast; nothing when it has none or is not loaded yet.
  [[nodiscard]] std::optional<Podcast> podcastFor(std::int64_t sheetId) const;
  // Whether the sheet's state is known (even without a podcast).
  [[nodiscard]] bool hasLoaded(std::int64_t sheetId) const { return _podcasts.contains(sheetId); }
  [[nodiscard]] bool isWatching(std::int64_t sheetId) const { return _subscriptions.contains(sheetId); }

  // Follows the sheet's row; a second call while following does nothing.
  void watchSheet(std::int64_t sheetId);
  // Stops following; the known podcast stays.
  void stopWatchingSheet(std::int64_t sheetId);

  // True when the backend accepted the request; a refusal is rolled back.
  tk::Future<bool> generate(std::int64_t sheetId);
  tk::Future<PodcastLaunchOutcome> launch(std::int64_t sheetId);
  // True when the backend deleted it; the sheet is then loaded without podcast.
  tk::Future<bool> delete_(std::int64_t sheetId);

  // Shows the sheet's podcast as in progress. The mark waits for its answer
  // until the undo runs or its last copy goes. The undo puts back what was
  // there unless the entry changed since; it is safe to call after the
  // manager died, and more than once.
  std::function<void()> markInProgress(std::int64_t sheetId);

  void dispose() override;

 private:
  // A sheet's entry: absent (not loaded), nothing (no podcast), or a podcast.
  using Slot = std::optional<std::optional<Podcast>>;
  struct Mark;

  [[nodiscard]] Slot slotOf(std::int64_t sheetId) const;
  void writeSlot(std::int64_t sheetId, Slot slot);
  void onEvent(std::int64_t sheetId, const std::optional<Podcast>& podcast);
  void onStreamError(std::int64_t sheetId, std::exception_ptr error);
  void undo(const Mark& mark);

  std::shared_ptr<PodcastRepository> _repository;
  std::map<std::int64_t, std::optional<Podcast>> _podcasts;
  // Kept when an entry goes, so a stale mark never matches a later write.
  std::map<std::int64_t, std::uint64_t> _revisions;
  std::map<std::int64_t, std::weak_ptr<Mark>> _openMarks;
  std::map<std::int64_t, tk::StreamSubscription<platform::supabase::Rows>> _subscriptions;
};

}  // namespace quorvel
