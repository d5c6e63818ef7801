/*
 * Keeps one entry per sheet and changes it from three sides: rows of the realtime stream,
 * optimistic marks of requested generations, and deletions. All of them go through `writeSlot`,
 * which raises the sheet's revision, and a mark remembers the revision of its own write. When a
 * request is refused, its undo compares the two and restores the older entry only if nothing else
 * wrote since. Callbacks hold the manager weakly, so late events and answers find nothing to
 * change once it is gone.
 */
#include "app/lib/domains/shared/managers/podcast_manager.hpp"

#include <exception>
#include <string>

#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

// One optimistic write and what is needed to take it back. Marks form a chain through `under`,
// newest first, and the shared pointers keep lower marks alive as long as a newer one may need
// them.
struct PodcastManager::Mark {
  std::weak_ptr<PodcastManager> manager;
  std::int64_t sheetId = 0;
  Slot before;
  // The mark whose write `before` is, when that one was still waiting.
  std::shared_ptr<Mark> under;
  // The revision of the entry while it shows this mark's write.
  std::uint64_t revision = 0;
  // Set even when the entry has moved on and nothing is restored, because a newer mark reads it to
  // know that this write must be skipped.
  bool undone = false;
};

std::shared_ptr<PodcastManager> PodcastManager::create(std::shared_ptr<platform::supabase::SupabaseClient> client) {
  return std::make_shared<PodcastManager>(std::move(client));
}

PodcastManager::PodcastManager(std::shared_ptr<platform::supabase::SupabaseClient> client)
    : _repository(std::make_shared<PodcastRepository>(std::move(client))) {}

std::optional<Podcast> PodcastManager::podcastFor(std::int64_t sheetId) const {
  auto it = _podcasts.find(sheetId);
  return it == _podcasts.end() ? std::nullopt : it->second;
}

// Keeps apart what `podcastFor` merges: an outer empty value means not loaded, an inner one means
// loaded without a podcast. An undo needs the difference to put back the right one.
PodcastManager::Slot PodcastManager::slotOf(std::int64_t sheetId) const {
  auto it = _podcasts.find(sheetId);
  if (it == _podcasts.end()) return std::nullopt;
  return Slot(it->second);
}

void PodcastManager::writeSlot(std::int64_t sheetId, Slot slot) {
  if (slot) {
    _podcasts.insert_or_assign(sheetId, std::move(*slot));
  } else {
    _podcasts.erase(sheetId);
  }
  // Raised on erasing too, so a revision number is never used twice for a sheet.
  ++_revisions[sheetId];
}

void PodcastManager::watchSheet(std::int64_t sheetId) {
  if (_subscriptions.contains(sheetId)) return;
  tk::Log::debug("[PodcastManager] start watching sheet {}", sheetId);
  std::weak_ptr<PodcastManager> weak = weak_from_this();
  _subscriptions.emplace(sheetId, _repository->watchBySheet(
                                      sheetId,
                                      [weak, sheetId](const std::optional<Podcast>& podcast) {
                                        if (auto self = weak.lock()) self->onEvent(sheetId, podcast);
                                      },
                                      [weak, sheetId](std::exception_ptr error) {
                                        if (auto self = weak.lock()) self->onStreamError(sheetId, error);
                                      }));
}

void PodcastManager::stopWatchingSheet(std::int64_t sheetId) {
  auto it = _subscriptions.find(sheetId);
  if (it == _subscriptions.end()) return;
  tk::Log::debug("[PodcastManager] stop watching sheet {}", sheetId);
  // Out of the map before it is cancelled, so code run by the cancelling already sees the sheet as
  // not watched.
  auto subscription = std::move(it->second);
  _subscriptions.erase(it);
  subscription.cancel();
}

void PodcastManager::onEvent(std::int64_t sheetId, const std::optional<Podcast>& podcast) {
  // Between a request and the first row the stream may still say "no row".
  if (!podcast) {
    auto it = _podcasts.find(sheetId);
    // Only an in-progress entry with id 0 withstands an empty event; one with another id is
    // replaced by "no podcast". The skipped event leaves the revision alone, so a refusal can
    // still roll the mark back.
    if (it != _podcasts.end() && it->second && it->second->id == 0 &&
        it->second->creationStatus == CreationStatus::inProgress) {
      return;
    }
  }
  writeSlot(sheetId, Slot(podcast));
  notifyListeners();
}

void PodcastManager::onStreamError(std::int64_t sheetId, std::exception_ptr error) {
  tk::Log::debug("[PodcastManager] stream error on sheet {}: {}", sheetId, tk::describeException(error));
  // A sheet that was never loaded now counts as loaded without a podcast; a known entry survives
  // the error.
  if (!_podcasts.contains(sheetId)) writeSlot(sheetId, Slot(std::optional<Podcast>()));
  notifyListeners();
}

std::function<void()> PodcastManager::markInProgress(std::int64_t sheetId) {
  auto mark = std::make_shared<Mark>();
  mark->manager = weak_from_this();
  mark->sheetId = sheetId;
  mark->before = slotOf(sheetId);
  if (auto it = _openMarks.find(sheetId); it != _openMarks.end()) {
    // Stacks only on a mark whose write is still the entry. If a row came in since, `before` holds
    // that row and the older mark has no more say.
    if (auto open = it->second.lock(); open && !open->undone && open->revision == _revisions[sheetId]) {
      mark->under = std::move(open);
    }
  }
  auto current = podcastFor(sheetId);
  writeSlot(sheetId, Slot((current ? *current : Podcast::pending(sheetId)).inProgress()));
  mark->revision = _revisions[sheetId];
  _openMarks.insert_or_assign(sheetId, mark);
  notifyListeners();
  return [mark]() {
    if (mark->undone) return;
    mark->undone = true;
    if (auto self = mark->manager.lock()) self->undo(*mark);
  };
}

// Say P stands at revision 4, mark A writes 5 and mark B writes 6. If A is refused first, 6 is not
// 5 and nothing happens; B's refusal then skips A and restores P. If B is refused first, A's write
// returns as revision 7 and A takes that number, so A's own refusal still matches and restores P.
void PodcastManager::undo(const Mark& mark) {
  if (_revisions[mark.sheetId] != mark.revision) return;
  // Skip the writes of marks below that were refused too; a mark still
  // waiting (or accepted) owns the entry again.
  const Mark* target = &mark;
  while (target->under && target->under->undone) target = target->under.get();
  writeSlot(mark.sheetId, target->before);
  if (target->under) {
    target->under->revision = _revisions[mark.sheetId];
    _openMarks.insert_or_assign(mark.sheetId, target->under);
  }
  notifyListeners();
}

tk::Future<bool> PodcastManager::generate(std::int64_t sheetId) {
  auto repository = _repository;
  auto undo = markInProgress(sheetId);
  auto result = co_await repository->requestGeneration(sheetId);
  // The undo holds the manager weakly: nothing is touched if it died meanwhile.
  if (!result.ok()) undo();
  co_return result.ok();
}

tk::Future<PodcastLaunchOutcome> PodcastManager::launch(std::int64_t sheetId) {
  auto self = shared_from_this();
  const bool accepted = co_await self->generate(sheetId);
  co_return accepted ? PodcastLaunchOutcome::enqueued : PodcastLaunchOutcome::requestFailed;
}

tk::Future<bool> PodcastManager::delete_(std::int64_t sheetId) {
  auto repository = _repository;
  std::weak_ptr<PodcastManager> weak = weak_from_this();
  // The manager may die during this wait; the local `repository` keeps the request going and the
  // caller still gets its answer.
  const bool deleted = co_await repository->delete_(sheetId);
  auto self = weak.lock();
  if (deleted && self) {
    self->writeSlot(sheetId, Slot(std::optional<Podcast>()));
    self->notifyListeners();
  }
  co_return deleted;
}

void PodcastManager::dispose() {
  // The map is emptied before the subscriptions are destroyed, and both come before the base class
  // is disposed.
  auto subscriptions = std::move(_subscriptions);
  _subscriptions.clear();
  subscriptions.clear();
  tk::ChangeNotifier::dispose();
}

}  // namespace quorvel
