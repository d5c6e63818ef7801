#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/network/api_storage.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// Uploads files to the hosted storage under fresh object paths
// ("img/<uuid>-img.jpeg", "files/<uuid>-file.pdf") and replaces the object at
// a fixed path of "sheet-podcasts". Errors give nothing.
class ScanRepository {
 public:
  explicit ScanRepository(std::shared_ptr<platform::supabase::SupabaseClient> client) : _client(std::move(client)) {}

  // The key the storage returns ("review-sheets/img/<uuid>-img.jpeg"), or nothing.
  tk::Future<std::optional<std::string>> uploadFile(std::filesystem::path file, ApiStorageBucket bucket,
                                                    ApiStorageBucketFolder folder,
                                                    ApiStorageFileExtension extension) const;
  tk::Future<std::optional<std::string>> replaceFileAtPath(std::filesystem::path file, std::string path) const;

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
