#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/enums/review_sheet_source.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/lib/domains/shared/models/review_sheet_creation_config.hpp"
#include "app/lib/domains/shared/models/review_sheet_pack.hpp"
#include "app/lib/domains/shared/models/review_sheet_share_infos.hpp"
#include "app/lib/domains/shared/models/user_profile.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// Whole sheets in `review_sheets`, the packs procedure, the sheet edge
// functions and voice-recording removal. Nothing throws: errors are printed
// and become nothing, false or an empty list. Signed out, the user's reads
// are empty and the user's writes do nothing, without a backend call.
class ReviewSheetRepository {
 public:
  explicit ReviewSheetRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}

  struct NewSheet {
    std::int64_t folderId = 0;
    std::string name;
    ReviewSheetSource source = ReviewSheetSource::fromScratch;
    ReviewSheetCreationConfig creationConfig{"", SheetSize::medium};
    std::string targetLang;
    std::vector<std::string> imgSourcePaths;
    std::vector<std::string> fileSourcePaths;
    std::optional<std::string> chapterIaSource;
    std::optional<std::string> schoolStudyLevel;
    std::optional<std::string> schoolClass;
    std::optional<std::string> coachConversationId;
  };

  // The user's listed sheets; empty signed out; nothing on error.
  tk::Future<std::optional<std::vector<ReviewSheet>>> getUserReviewSheets() const;
  tk::Future<std::optional<ReviewSheet>> getReviewSheetById(std::int64_t id) const;
  tk::Future<std::vector<ReviewSheetPack>> getReviewSheetPacks(const UserProfile& profile) const;
  tk::Future<std::optional<ReviewSheet>> createReviewSheet(NewSheet sheet) const;
  // Soft deletion: `deleted_at` = now, in UTC.
  tk::Future<bool> deleteReviewSheet(std::int64_t id) const;
  tk::Future<std::optional<ReviewSheet>> createReviewSheetFromOther(std::int64_t folderId, std::int64_t sheetId) const;
  tk::Future<std::optional<ReviewSheetShareInfos>> getSheetShareInfos(std::int64_t sheetId) const;
  tk::Future<bool> generateMemoCards(std::int64_t sheetId) const;
  tk::Future<bool> importPredefinedSheets(std::vector<std::int64_t> subjectIds) const;
  // Clears `voice_recorder_path`, then removes the object at `path` (a failed
  // removal only logs). The updated row, or nothing when the write failed.
  tk::Future<std::optional<ReviewSheet>> deleteVoiceRecording(std::string path, std::int64_t sheetId) const;

  // The row `createReviewSheet` inserts for `userId`.
  static Json newSheetRow(const NewSheet& sheet, const std::string& userId);

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
