#pragma once

#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

// What the share link of a sheet shows before it is copied.
class ReviewSheetShareInfos {
 public:
  ReviewSheetShareInfos(std::string sheetName, std::string authorName)
      : _sheetName(std::move(sheetName)), _authorName(std::move(authorName)) {}

  // Typed reads: a missing text is reported and read as empty.
  static ReviewSheetShareInfos fromJson(const Json& json);

  [[nodiscard]] const std::string& sheetName() const { return _sheetName; }
  [[nodiscard]] const std::string& authorName() const { return _authorName; }

 private:
  std::string _sheetName;
  std::string _authorName;
};

}  // namespace quorvel
