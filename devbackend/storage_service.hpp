#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devbackend/auth_context.hpp"
#include "devbackend/database.hpp"
#include "devbackend/http_message.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

struct StorageSettings {
  std::filesystem::path root;
  std::size_t maxObjectBytes = 50 * 1024 * 1024;
  // Signed addresses are HMAC-signed with a key derived from this secret.
  std::string signingSecret;
  std::vector<std::string> buckets{"review-sheets", "coach-scans", "sheet-podcasts"};
};

// /storage/v1/object: uploads owned by the uploader, downloads and removal of
// one's own objects, and HMAC-signed addresses with an expiry. Object bytes are
// stored under random file names; object paths live only in the table.
class StorageService {
 public:
  StorageService(Database& db, const tk::Clock& clock, StorageSettings settings);

  void migrate();
  // `subpath` follows "/storage/v1/".
  HttpResponse handle(const HttpRequest& request, const AuthContext& auth, std::string_view subpath);
  // GET object/sign/<bucket>/<path>?token=…, which needs no other credential.
  HttpResponse signedDownload(const HttpRequest& request, std::string_view bucketAndPath);
  [[nodiscard]] bool isSignedDownload(const HttpRequest& request, std::string_view subpath) const;

  // Objects uploaded by `from` become `to`'s, as when an account is taken over.
  void transferObjects(std::string_view from, std::string_view to);

  static bool validObjectPath(std::string_view path);
  [[nodiscard]] std::size_t maxObjectBytes() const { return _settings.maxObjectBytes; }

 private:
  struct ObjectRow {
    std::string id;
    std::string bucket;
    std::string name;
    std::optional<std::string> owner;
    std::int64_t size = 0;
    std::string mime;
    std::string createdAt;
    std::string updatedAt;
  };

  std::optional<ObjectRow> find(const std::string& bucket, const std::string& name);
  bool mayRead(const AuthContext& auth, const std::string& bucket, const std::string& name,
               const std::optional<std::string>& owner);
  bool mayCreate(const AuthContext& auth, const std::string& bucket, const std::string& name);
  HttpResponse upload(const HttpRequest& request, const AuthContext& auth, const std::string& bucket,
                      const std::string& name, bool upsert);
  HttpResponse download(const AuthContext& auth, const std::string& bucket, const std::string& name);
  HttpResponse removeMany(const HttpRequest& request, const AuthContext& auth, const std::string& bucket);
  HttpResponse sign(const HttpRequest& request, const AuthContext& auth, const std::string& bucket,
                    const std::string& name);
  HttpResponse signMany(const HttpRequest& request, const AuthContext& auth, const std::string& bucket);
  HttpResponse list(const HttpRequest& request, const AuthContext& auth, const std::string& bucket);
  std::optional<std::string> signedUrl(const std::string& bucket, const std::string& name, std::int64_t expiresIn);
  HttpResponse fileResponse(const ObjectRow& row);
  nlohmann::ordered_json objectJson(const ObjectRow& row) const;
  [[nodiscard]] bool knownBucket(std::string_view bucket) const;
  [[nodiscard]] std::string signingKey() const;

  Database& _db;
  const tk::Clock& _clock;
  StorageSettings _settings;
};

HttpResponse storageError(int status, std::string_view error, std::string_view message);

}  // namespace devbackend
