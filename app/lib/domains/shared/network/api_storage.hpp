#pragma once

#include <array>
#include <string>
#include <string_view>

#include "toolkit/base/crypto.hpp"

namespace quorvel {

// The hosted storage's buckets, object folders and file extensions, from which
// every uploaded object's path is built.
enum class ApiStorageBucket { reviewSheets, coachScans, sheetPodcasts };
enum class ApiStorageBucketFolder { files, img, audios };
enum class ApiStorageFileExtension { jpeg, pdf };

constexpr std::string_view bucketName(ApiStorageBucket bucket) {
  constexpr std::array<std::string_view, 3> names{"review-sheets", "coach-scans", "sheet-podcasts"};
  return names[static_cast<std::size_t>(bucket)];
}

constexpr std::string_view folderName(ApiStorageBucketFolder folder) {
  constexpr std::array<std::string_view, 3> names{"files", "img", "audios"};
  return names[static_cast<std::size_t>(folder)];
}

constexpr std::string_view folderSuffix(ApiStorageBucketFolder folder) {
  constexpr std::array<std::string_view, 3> suffixes{"-file", "-img", "-audios"};
  return suffixes[static_cast<std::size_t>(folder)];
}

constexpr std::string_view extensionName(ApiStorageFileExtension extension) {
  return extension == ApiStorageFileExtension::jpeg ? "jpeg" : "pdf";
}

// "<folder>/<uuid><suffix>.<extension>", for example "img/<uuid>-img.jpeg".
inline std::string storageObjectPath(ApiStorageBucketFolder folder, ApiStorageFileExtension extension,
                                     std::string_view uuid) {
  std::string path(folderName(folder));
  path += '/';
  path += uuid;
  path += folderSuffix(folder);
  path += '.';
  path += extensionName(extension);
  return path;
}

// The object path relative to its bucket: a key's leading bucket name and
// slash removed (only the first occurrence of `prefix`, as rows store it).
inline std::string withoutFirst(std::string_view text, std::string_view prefix) {
  std::string result(text);
  if (auto at = result.find(prefix); at != std::string::npos) result.erase(at, prefix.size());
  return result;
}

inline std::string stripBucketPrefix(std::string_view key) {
  for (auto bucket : {ApiStorageBucket::reviewSheets, ApiStorageBucket::coachScans, ApiStorageBucket::sheetPodcasts}) {
    std::string prefix = std::string(bucketName(bucket)) + "/";
    if (key.substr(0, prefix.size()) == prefix) return std::string(key.substr(prefix.size()));
  }
  return std::string(key);
}

}  // namespace quorvel
