/*
 * Moves local files into storage buckets and deletes stored objects. Both uploads derive the
 * content type from the object path, read the whole file into memory and await the storage's key;
 * they differ in whether the path is generated or given. Exceptions from reading or from the
 * storage are logged and become an empty result or false.
 */
#include "app/lib/domains/shared/network/repositories/scan/scan_repository.hpp"

#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// Throws when the file can't be opened. Both callers run it inside their `try`, so an unopenable
// file ends as an empty result and no upload is started.
platform::supabase::Bytes readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return platform::supabase::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the ending of the path counts, and case matters: "a.jpg" gives "image/jpeg", while "a.JPG"
// falls through to the generic binary type.
std::string contentTypeOf(const std::string& path) {
  if (path.ends_with(".jpeg") || path.ends_with(".jpg")) return "image/jpeg";
  if (path.ends_with(".pdf")) return "application/pdf";
  if (path.ends_with(".mp3")) return "audio/mpeg";
  return "application/octet-stream";
}

}  // namespace

tk::Future<std::optional<std::string>> ScanRepository::uploadFile(std::filesystem::path file, ApiStorageBucket bucket,
                                                                  ApiStorageBucketFolder folder,
                                                                  ApiStorageFileExtension extension) const {
  auto client = _client;
  try {
    const auto uuid = tk::uuidV4();
    tk::Log::debug("Uploading file with uuid: {}", uuid);
    // The path is built before the content type because the type is read from it. The `extension`
    // argument thus decides the type, whatever the local file is called.
    auto path = storageObjectPath(folder, extension, uuid);
    platform::supabase::FileOptions options;
    options.contentType = contentTypeOf(path);
    auto key = co_await client->storage().from(std::string(bucketName(bucket))).upload(path, readAll(file), options);
    co_return key;
  } catch (const std::exception& e) {
    tk::Log::debug(" {}", e.what());
    co_return std::nullopt;
  }
}

tk::Future<std::optional<std::string>> ScanRepository::uploadFileAtPath(std::filesystem::path file,
                                                                        ApiStorageBucket bucket,
                                                                        std::string path) const {
  // The coroutine holds its own client pointer, so the upload can finish after the repository is
  // destroyed.
  auto client = _client;
  try {
    platform::supabase::FileOptions options;
    options.contentType = contentTypeOf(path);
    co_return co_await client->storage().from(std::string(bucketName(bucket))).upload(path, readAll(file), options);
  } catch (const std::exception& e) {
    tk::Log::debug("Failed to upload {}: {}", path, e.what());
    co_return std::nullopt;
  }
}

tk::Future<bool> ScanRepository::removeFile(ApiStorageBucket bucket, std::string path) const {
  auto client = _client;
  try {
    co_await client->storage().from(std::string(bucketName(bucket))).remove({path});
    co_return true;
  } catch (const std::exception& e) {
    tk::Log::debug("Could not remove {}: {}", path, e.what());
    co_return false;
  }
}

}  // namespace quorvel
