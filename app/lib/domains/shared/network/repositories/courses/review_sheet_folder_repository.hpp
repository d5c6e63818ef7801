#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// The user's folders in `review_sheet_folders`. Nothing throws: errors are
// printed and become nothing or false; signed out, nothing is called.
class ReviewSheetFolderRepository {
 public:
  explicit ReviewSheetFolderRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}

  // Listed folders; empty signed out; nothing on error.
  tk::Future<std::optional<std::vector<ReviewSheetFolder>>> getUserFolders() const;
  tk::Future<std::optional<ReviewSheetFolder>> createFolder(std::string color, std::string iconName,
                                                            std::string name) const;
  tk::Future<std::optional<ReviewSheetFolder>> updateFolder(std::string color, std::string iconName, std::int64_t id,
                                                            std::string name) const;
  tk::Future<bool> deleteFolder(std::int64_t id) const;

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
