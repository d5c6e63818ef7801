/*
 * Follows single sheets through realtime rows until their watched parts are finished.
 * `listenSheetStatus` opens one subscription per sheet and gives it a token; each batch of rows
 * then runs through `_handleFrame`, which patches the sheet held by ReviewSheetsManager, re-reads
 * it when needed and ends the subscription once the sheet is settled. Handling a frame can
 * suspend, so the sheet may be stopped or followed anew meanwhile. The token tells a frame whether
 * its subscription is still the current one.
 */
#include "app/lib/domains/shared/managers/realtime/sheet_realtime_manager.hpp"

#include <exception>

#include "app/lib/domains/shared/managers/realtime/realtime_frame_rules.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// The result points into the manager's list, so it mustn't be kept across a change of the list or
// a suspension; `_handleFrame` looks the sheet up anew after waiting.
const ReviewSheet* findSheet(const ReviewSheetsManager& manager, std::int64_t sheetId) {
  for (const auto& sheet : manager.sheets()) {
    if (sheet.id() == sheetId) return &sheet;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<SheetRealtimeManager> SheetRealtimeManager::create(
    std::shared_ptr<ReviewSheetsManager> sheets, std::shared_ptr<platform::supabase::SupabaseClient> client) {
  return create(std::move(sheets), [client](std::int64_t sheetId) {
    return client->from("review_sheets").stream({"id"}).eq("id", sheetId).asStream();
  });
}

std::shared_ptr<SheetRealtimeManager> SheetRealtimeManager::create(std::shared_ptr<ReviewSheetsManager> sheets,
                                                                   RowStreams streams) {
  return std::make_shared<SheetRealtimeManager>(std::move(sheets), std::move(streams));
}

SheetRealtimeManager::SheetRealtimeManager(std::shared_ptr<ReviewSheetsManager> sheets, RowStreams streams)
    : _sheets(std::move(sheets)), _streams(std::move(streams)) {}

std::set<ReviewSheetStatusPart> SheetRealtimeManager::watchedParts(std::int64_t sheetId) const {
  auto it = _watchedParts.find(sheetId);
  return it == _watchedParts.end() ? std::set<ReviewSheetStatusPart>{} : it->second;
}

// The callback holds this manager weakly, so it may outlive it; calls then do nothing.
ListenSheetStatus SheetRealtimeManager::listener() {
  std::weak_ptr<SheetRealtimeManager> weak = weak_from_this();
  return [weak](std::int64_t sheetId, std::vector<ReviewSheetStatusPart> parts) {
    if (auto self = weak.lock()) self->listenSheetStatus(sheetId, std::move(parts));
  };
}

void SheetRealtimeManager::listenSheetStatus(std::int64_t sheetId, std::vector<ReviewSheetStatusPart> parts) {
  auto& watched = _watchedParts[sheetId];
  // On a sheet already followed, the parts are only added to the set. The running subscription
  // uses them from its next look at the set.
  watched.insert(parts.begin(), parts.end());
  if (_subscriptions.contains(sheetId)) return;

  const auto token = _nextToken++;
  auto& subscription = _subscriptions[sheetId];
  // Token and flag are set before listening starts, because `_handleFrame` drops a frame whose
  // token isn't in the map.
  subscription.token = token;
  subscription.isFirstFrame = true;
  std::weak_ptr<SheetRealtimeManager> weak = weak_from_this();
  subscription.rows = _streams(sheetId).listen(
      [weak, sheetId, token](const platform::supabase::Rows& rows) {
        if (auto self = weak.lock()) tk::spawn(self->_handleFrame(sheetId, token, rows));
      },
      // A failed read or subscription is an event of the stream, which goes
      // on: nothing for this follow-up to do about it.
      [sheetId](std::exception_ptr) { tk::Log::debug("[SheetRealtimeManager] stream error for sheet {}", sheetId); });
}

void SheetRealtimeManager::stopListeningSheetStatus(std::int64_t sheetId) {
  auto it = _subscriptions.find(sheetId);
  if (it == _subscriptions.end()) return;
  // Moved out first: cancelling may run code that comes back here.
  auto subscription = std::move(it->second);
  _subscriptions.erase(it);
  // The parts go with the subscription, so following the sheet again starts with only the parts
  // then asked for.
  _watchedParts.erase(sheetId);
  subscription.rows.cancel();
}

// If a sheet followed under token 3 is stopped and followed again under token 4, a frame still
// waiting with 3 gets false here, although the sheet has a subscription.
bool SheetRealtimeManager::_isCurrent(std::int64_t sheetId, std::uint64_t token) const {
  auto it = _subscriptions.find(sheetId);
  return it != _subscriptions.end() && it->second.token == token;
}

// Takes the rows by value because the coroutine can outlive the stream's callback, whose rows are
// only a reference.
tk::Future<void> SheetRealtimeManager::_handleFrame(std::int64_t sheetId, std::uint64_t token,
                                                    platform::supabase::Rows rows) {
  auto self = shared_from_this();
  auto sheets = _sheets;
  try {
    auto subscription = _subscriptions.find(sheetId);
    if (subscription == _subscriptions.end() || subscription->second.token != token) co_return;
    // Cleared before the rows are looked at, so an empty first batch uses up the first-frame
    // treatment.
    const bool isFirstFrame = std::exchange(subscription->second.isFirstFrame, false);
    if (rows.empty()) co_return;
    const auto watched = watchedParts(sheetId);
    if (watched.empty()) co_return;
    const auto* held = findSheet(*sheets, sheetId);
    if (held == nullptr) co_return;

    auto patched = patchSheetFromRealtimeRow(isFirstFrame, watched, sheets->relauncher(), rows.front(), *held);
    // A frame without a change stops here, so whether the sheet is settled is examined only after
    // a change.
    if (!patched) co_return;
    // Worked out before the patch is applied, since that may replace the sheet `held` points to.
    // It is true only on the step to done, so later frames don't cause another read.
    const bool metadataJustDone = watched.contains(ReviewSheetStatusPart::metadata) &&
                                  held->status().metadata() != CreationStatus::done &&
                                  patched->status().metadata() == CreationStatus::done;
    sheets->applySheetFromRealtime(*patched);
    if (metadataJustDone) co_await sheets->getSheetByIdAndReplace(sheetId);

    // Stopped, or replaced by a new subscription, while reading: that one decides.
    if (!_isCurrent(sheetId, token)) co_return;
    const auto* now = findSheet(*sheets, sheetId);
    if (now == nullptr) co_return;
    // The parts are read again instead of using `watched`: more may have been added during the
    // wait, and those must be finished too.
    if (!isSheetSettled(*now, watchedParts(sheetId), sheets->relauncher())) co_return;
    co_await sheets->getSheetByIdAndReplace(sheetId);
    // Checked once more after the last read; without it, this frame could end a subscription
    // opened in the meantime.
    if (_isCurrent(sheetId, token)) stopListeningSheetStatus(sheetId);
  } catch (const std::exception& e) {
    // An error costs only this frame: the subscription stays and the next row is handled as usual.
    tk::Log::debug("[SheetRealtimeManager] frame dropped for sheet {}: {}", sheetId, e.what());
  } catch (...) {
    tk::Log::debug("[SheetRealtimeManager] frame dropped for sheet {}", sheetId);
  }
}

}  // namespace quorvel
