#pragma once

#include <cstdint>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

// How many files one creation may import and how large each may be.
class FileImportLimit {
 public:
  static constexpr std::int64_t kBytesPerMebibyte = 1048576;

  FileImportLimit(std::int64_t maxCount, std::int64_t maxSize) : _maxCount(maxCount), _maxSize(maxSize) {}

  static FileImportLimit fromJson(const Json& json);

  [[nodiscard]] std::int64_t maxCount() const { return _maxCount; }
  // In mebibytes.
  [[nodiscard]] std::int64_t maxSize() const { return _maxSize; }

  // Whether `count` files may be imported at once.
  [[nodiscard]] bool allowsCount(std::int64_t count) const { return count <= _maxCount; }
  // A file is refused when its size in mebibytes exceeds `maxSize`: 50 MiB
  // (52,428,800 bytes) passes a limit of 50, one byte more does not.
  [[nodiscard]] bool allowsFileSize(std::int64_t bytes) const;

 private:
  std::int64_t _maxCount;
  std::int64_t _maxSize;
};

}  // namespace quorvel
