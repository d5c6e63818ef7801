#pragma once

#include <tl/expected.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/base/json.hpp"

namespace tk {

// The decoded translation file of one locale: a JSON object whose members map
// keys to texts, possibly nested ("family": {"title": ...} is "family.title").
// A key is looked up as a member of that exact name first, then as a dotted
// path. Cheap to copy: copies share the decoded file.
class TranslationMap {
 public:
  TranslationMap();

  // Fails with the reason for text that is not a JSON object.
  static tl::expected<TranslationMap, std::string> parse(std::string_view json);

  // The entry of a key, whatever its kind; null when absent.
  [[nodiscard]] const nlohmann::json* find(std::string_view key) const;
  // The text of a key: a string as it stands, a number or a boolean in its usual
  // text form. Nullopt when absent, null, a list or an object.
  [[nodiscard]] std::optional<std::string> text(std::string_view key) const;
  // Every text by its full dotted key.
  [[nodiscard]] std::map<std::string, std::string> flatten() const;
  [[nodiscard]] bool empty() const noexcept { return _root->empty(); }

  // The text form of a scalar entry, as text() gives it.
  static std::optional<std::string> textOf(const nlohmann::json& entry);

 private:
  explicit TranslationMap(std::shared_ptr<const nlohmann::json> root) : _root(std::move(root)) {}
  std::shared_ptr<const nlohmann::json> _root;
};

}  // namespace tk
