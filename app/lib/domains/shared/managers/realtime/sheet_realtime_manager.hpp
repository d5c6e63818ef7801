#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/lib/domains/shared/enums/review_sheet_status_part.hpp"
#include "app/lib/domains/shared/managers/relaunch/generation_relauncher.hpp"
#include "platform/supabase/row_stream_builder.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/stream_subscription.hpp"

namespace quorvel {

class ReviewSheetsManager;

// Follows the generation of sheets through their realtime `review_sheets`
// row: at most one subscription per sheet id, each frame's watched parts
// patched into the sheets manager, the row read again when the metadata
// becomes done and once more when the sheet has settled, which ends the
// subscription. It does not notify: screens see each frame through the sheets
// manager.
class SheetRealtimeManager final : public std::enable_shared_from_this<SheetRealtimeManager> {
 public:
  // The row stream of one sheet (table `review_sheets`, key `id`, `id` = sheetId).
  using RowStreams = std::function<tk::Stream<platform::supabase::Rows>(std::int64_t sheetId)>;

  static std::shared_ptr<SheetRealtimeManager> create(std::shared_ptr<ReviewSheetsManager> sheets,
                                                      std::shared_ptr<platform::supabase::SupabaseClient> client);
  static std::shared_ptr<SheetRealtimeManager> create(std::shared_ptr<ReviewSheetsManager> sheets, RowStreams streams);
  SheetRealtimeManager(std::shared_ptr<ReviewSheetsManager> sheets, RowStreams streams);

  // Widens the watched parts of the id and subscribes when not yet listening.
  void listenSheetStatus(std::int64_t sheetId, std::vector<ReviewSheetStatusPart> parts);
  void stopListeningSheetStatus(std::int64_t sheetId);

  [[nodiscard]] bool isListening(std::int64_t sheetId) const { return _subscriptions.contains(sheetId); }
  [[nodiscard]] std::set<ReviewSheetStatusPart> watchedParts(std::int64_t sheetId) const;
  // listenSheetStatus for the relauncher; does nothing once this manager is gone.
  [[nodiscard]] ListenSheetStatus listener();

 private:
  struct Subscription {
    std::uint64_t token = 0;
    bool isFirstFrame = true;
    tk::StreamSubscription<platform::supabase::Rows> rows;
  };

  [[nodiscard]] bool _isCurrent(std::int64_t sheetId, std::uint64_t token) const;
  tk::Future<void> _handleFrame(std::int64_t sheetId, std::uint64_t token, platform::supabase::Rows rows);

  std::shared_ptr<ReviewSheetsManager> _sheets;
  RowStreams _streams;
  std::map<std::int64_t, Subscription> _subscriptions;
  std::map<std::int64_t, std::set<ReviewSheetStatusPart>> _watchedParts;
  std::uint64_t _nextToken = 1;
};

}  // namespace quorvel
