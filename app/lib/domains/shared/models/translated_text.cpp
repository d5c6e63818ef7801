/*
 * Fills five language slots from a JSON value, borrowing a text for slots that have none. The two
 * readers hand over to each other by value kind: objects to fromJson, the rest to fromDynamic, so
 * neither call can loop.
 */
#include "app/lib/domains/shared/models/translated_text.hpp"

#include <array>

namespace quorvel {

namespace {

// The order decides which text becomes the fallback.
constexpr std::array<const char*, 5> kSlots{"fr", "en", "es", "de", "nl"};

// The pointer refers into `json`, so it must not outlive it.
const std::string* nonEmptyText(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return nullptr;
  const auto& text = it->get_ref<const std::string&>();
  return text.empty() ? nullptr : &text;
}

}  // namespace

TranslatedText TranslatedText::fromJson(const Json& json) {
  if (!json.is_object()) return fromDynamic(nullptr);
  const std::string* fallback = nullptr;
  for (const char* slot : kSlots) {
    if ((fallback = nonEmptyText(json, slot)) != nullptr) break;
  }
  // With en "Cells" and de "", all five slots become "Cells".
  auto slot = [&](const char* key) {
    const std::string* own = nonEmptyText(json, key);
    return own != nullptr ? *own : fallback != nullptr ? *fallback : std::string();
  };
  return {slot("fr"), slot("en"), slot("es"), slot("de"), slot("nl")};
}

TranslatedText TranslatedText::fromDynamic(const Json& value) {
  if (value.is_object()) return fromJson(value);
  const std::string text = value.is_string() ? value.get<std::string>() : std::string();
  return {text, text, text, text, text};
}

}  // namespace quorvel
