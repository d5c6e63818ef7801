#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/models/big_news_item.hpp"
#include "app/lib/domains/shared/models/news_item.hpp"

namespace quorvel {

// The news content shown after an update, in the interface language.
class AppNewsV2 {
 public:
  struct Fields {
    bool showBigNews = false;
    // The app version the news belong to.
    std::string appVersion;
    std::string title;
    std::string subtitle;
    std::string desc;
    std::vector<BigNewsItem> bigNews;
    std::vector<NewsItem> news;
    std::optional<std::string> btnText;
  };

  explicit AppNewsV2(Fields fields) : _fields(std::move(fields)) {}

  // Every list element must read: one bad element fails the whole news.
  static AppNewsV2 fromJson(const Json& json, std::string_view languageCode);

  [[nodiscard]] bool showBigNews() const { return _fields.showBigNews; }
  [[nodiscard]] const std::string& appVersion() const { return _fields.appVersion; }
  [[nodiscard]] const std::string& title() const { return _fields.title; }
  [[nodiscard]] const std::string& subtitle() const { return _fields.subtitle; }
  [[nodiscard]] const std::string& desc() const { return _fields.desc; }
  [[nodiscard]] const std::vector<BigNewsItem>& bigNews() const { return _fields.bigNews; }
  [[nodiscard]] const std::vector<NewsItem>& news() const { return _fields.news; }
  [[nodiscard]] const std::optional<std::string>& btnText() const { return _fields.btnText; }

 private:
  Fields _fields;
};

}  // namespace quorvel
