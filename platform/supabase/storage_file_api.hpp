#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/supabase/bytes.hpp"
#include "platform/supabase/file_object.hpp"
#include "platform/supabase/service_context.hpp"

namespace platform::supabase {

struct FileOptions {
  std::string contentType = "application/octet-stream";
  bool upsert = false;  // replace an object already at that path
  std::string cacheControl = "3600";  // seconds
};

// The objects of one bucket: `client.storage().from("review-sheets")`. Object
// paths are relative to the bucket ("img/<uuid>-img.jpeg"); empty segments are
// dropped and "." or ".." segments refused. Failures are StorageException
// (error answers, bad paths) or HttpError (no answer).
class StorageFileApi {
 public:
  StorageFileApi(std::shared_ptr<const ServiceContext> context, std::string bucket)
      : _context(std::move(context)), _bucket(std::move(bucket)) {}

  // The object's key: the bucket name, "/" and the path.
  tk::Future<std::string> upload(std::string path, Bytes bytes, FileOptions options = {}) const;
  // The objects removed (none when no path named an object).
  tk::Future<std::vector<FileObject>> remove(std::vector<std::string> paths) const;
  // The full address, valid `expiresIn` seconds, of the object.
  tk::Future<std::string> createSignedUrl(std::string path, std::int64_t expiresIn) const;
  tk::Future<Bytes> download(std::string path) const;
  // The address of an object of a public bucket (no request made).
  std::string getPublicUrl(const std::string& path) const;

  const std::string& bucket() const noexcept { return _bucket; }

 private:
  std::shared_ptr<const ServiceContext> _context;
  std::string _bucket;
};

// The storage service: one file API per bucket.
class StorageClient {
 public:
  explicit StorageClient(std::shared_ptr<const ServiceContext> context) : _context(std::move(context)) {}
  StorageFileApi from(std::string bucket) const { return StorageFileApi(_context, std::move(bucket)); }

 private:
  std::shared_ptr<const ServiceContext> _context;
};

}  // namespace platform::supabase
