/*
 * Keeps a parsed translation file as a constant JSON tree and finds entries by whole key or dotted
 * path. The root is an object from both the default constructor and `parse`, and the lookups and
 * `flatten` rely on that.
 */
#include "toolkit/l10n/translation_map.hpp"

namespace tk {

TranslationMap::TranslationMap() : _root(std::make_shared<const nlohmann::json>(nlohmann::json::object())) {}

tl::expected<TranslationMap, std::string> TranslationMap::parse(std::string_view json) {
  // With exceptions off, malformed text gives a discarded value, which becomes the returned error.
  auto root = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return tl::make_unexpected(std::string("translations are not valid JSON"));
  if (!root.is_object()) return tl::make_unexpected(std::string("translations must be a JSON object"));
  return TranslationMap(std::make_shared<const nlohmann::json>(std::move(root)));
}

const nlohmann::json* TranslationMap::find(std::string_view key) const {
  // A key written with dots at the top level wins over the nested path of the same name.
  if (auto it = _root->find(key); it != _root->end()) return &*it;
  const nlohmann::json* node = _root.get();
  while (true) {
    const auto dot = key.find('.');
    auto it = node->find(key.substr(0, dot));
    if (it == node->end()) return nullptr;
    node = &*it;
    // "family.invite.title" steps through "family" and "invite" and ends here at "title", whatever
    // the type of that entry.
    if (dot == std::string_view::npos) return node;
    // A path that goes on below a text or a number finds nothing.
    if (!node->is_object()) return nullptr;
    key.remove_prefix(dot + 1);
  }
}

std::optional<std::string> TranslationMap::textOf(const nlohmann::json& entry) {
  switch (entry.type()) {
    case nlohmann::json::value_t::string:
      return entry.get<std::string>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
    case nlohmann::json::value_t::boolean:
      return entry.dump();
    default:
      return std::nullopt;
  }
}

std::optional<std::string> TranslationMap::text(std::string_view key) const {
  const auto* entry = find(key);
  return entry == nullptr ? std::nullopt : textOf(*entry);
}

namespace {
// Joins nested keys with dots, as find() reads them, so plural forms become "sheets.one" and so
// on. Nulls, arrays and empty objects leave no entry.
void flattenInto(const nlohmann::json& node, const std::string& prefix, std::map<std::string, std::string>& out) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    const auto key = prefix.empty() ? it.key() : prefix + "." + it.key();
    if (it->is_object()) {
      flattenInto(*it, key, out);
    } else if (auto text = TranslationMap::textOf(*it)) {
      out.emplace(key, std::move(*text));
    }
  }
}
}  // namespace

std::map<std::string, std::string> TranslationMap::flatten() const {
  std::map<std::string, std::string> out;
  flattenInto(*_root, "", out);
  return out;
}

}  // namespace tk
