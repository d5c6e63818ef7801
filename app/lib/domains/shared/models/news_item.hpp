#pragma once

#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

// One line of the news shown after an update.
class NewsItem {
 public:
  explicit NewsItem(std::string text) : _text(std::move(text)) {}

  // `json` maps language codes to texts; the interface language's entry is required.
  static NewsItem fromJson(const Json& json, std::string_view languageCode);

  [[nodiscard]] const std::string& text() const { return _text; }

 private:
  std::string _text;
};

}  // namespace quorvel
