#pragma once

#include <string>

#include "toolkit/base/json.hpp"

namespace platform::supabase {

// An object of a storage bucket, as the service describes it.
struct FileObject {
  std::string name;  // its path in the bucket
  std::string id;
  std::string bucketId;
  std::string createdAt;
  std::string updatedAt;
  nlohmann::json metadata;  // size, mimetype, ... as the service gives them

  static FileObject fromJson(const nlohmann::json& json);
};

}  // namespace platform::supabase
