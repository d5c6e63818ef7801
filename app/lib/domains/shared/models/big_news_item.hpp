#pragma once

#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

// One slide of the big news: a title, a description and its video.
class BigNewsItem {
 public:
  BigNewsItem(std::string title, std::string desc, std::string video)
      : _title(std::move(title)), _desc(std::move(desc)), _video(std::move(video)) {}

  static BigNewsItem fromJson(const Json& json, std::string_view languageCode);

  [[nodiscard]] const std::string& title() const { return _title; }
  [[nodiscard]] const std::string& desc() const { return _desc; }
  [[nodiscard]] const std::string& video() const { return _video; }

 private:
  std::string _title;
  std::string _desc;
  std::string _video;
};

}  // namespace quorvel
