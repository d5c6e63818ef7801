#pragma once

#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/sheet_size.hpp"

namespace quorvel {

// What the app asks for when it creates a sheet. Written only: a sheet keeps
// the received object as it is.
class ReviewSheetCreationConfig {
 public:
  ReviewSheetCreationConfig(std::string targetLang, SheetSize size) : _targetLang(std::move(targetLang)), _size(size) {}

  // {"target_lang": "fr", "size": "medium"}.
  [[nodiscard]] Json toJson() const {
    Json json = Json::object();
    json["target_lang"] = _targetLang;
    json["size"] = enumName(_size);
    return json;
  }

  [[nodiscard]] const std::string& targetLang() const { return _targetLang; }
  [[nodiscard]] SheetSize size() const { return _size; }

 private:
  std::string _targetLang;
  SheetSize _size;
};

}  // namespace quorvel
