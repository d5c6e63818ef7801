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
// ("img/<uuid>-img.jpeg", "files/<uuid>-file.pdf") or a path of the caller's,
// and removes objects. Errors give nothing (or false).
class ScanRepository {
 public:
  explicit ScanRepository(std::shared_ptr<platform::supabase::SupabaseClient> client) : _client(std::move(client)) {}

  // The key the storage returns ("review-sheets/img/<uuid>-img.jpeg"), or nothing.
  tk::Future<std::optional<std::string>> uploadFile(std::filesystem::path file, ApiStorageBucket bucket,
                                                    ApiStorageBucketFolder folder,
                                                    ApiStorageFileExtension extension) const;
  // Never overwrites: an object already at `path` makes the upload fail, so a
  // replacement goes to a new path and the old object is removed once nothing
  // points at it.
  tk::Future<std::optional<std::string>> uploadFileAtPath(std::filesystem::path file, ApiStorageBucket bucket,
                                                          std::string path) const;
  // False when the storage could not be asked; removing nothing is not a failure.
  tk::Future<bool> removeFile(ApiStorageBucket bucket, std::string path) const;

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
