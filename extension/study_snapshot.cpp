/*
 * Converts the study snapshot to and from JSON text and loads it from the key-value store.
 * Decoding is all or nothing: each helper gives nullopt for an absent field or one of the wrong
 * type, and a single nullopt rejects the whole text. Days stay plain texts, and neither their form
 * nor the lengths of the lists are checked here.
 */
#include "extension/study_snapshot.hpp"

#include <limits>

#include "platform/ios/user_defaults.hpp"
#include "toolkit/base/json.hpp"

namespace widgets {

namespace {

using json = nlohmann::json;

// The parser stores non-negative literals as unsigned and negative ones as signed, so -5 passes
// the first test and 5 the second. A literal such as 5.0 is a real number and fails both.
bool isInteger(const json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return true;
  // Unsigned values are non-negative integers; those above the signed range do not fit.
  return value.is_number_unsigned() &&
         value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// The pointer leads into the object and is valid only as long as the object is; the helpers below
// copy the value out.
const json* field(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> text(const json& object, const char* key) {
  const auto* value = field(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::int64_t> integer(const json& object, const char* key) {
  const auto* value = field(object, key);
  if (value == nullptr || !isInteger(*value)) return std::nullopt;
  return value->get<std::int64_t>();
}

// One item of another type rejects the whole list, while an empty array is a valid, empty list.
std::optional<std::vector<bool>> flags(const json& object, const char* key) {
  const auto* value = field(object, key);
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<bool> out;
  for (const auto& item : *value) {
    if (!item.is_boolean()) return std::nullopt;
    out.push_back(item.get<bool>());
  }
  return out;
}

std::optional<std::vector<std::int64_t>> integers(const json& object, const char* key) {
  const auto* value = field(object, key);
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<std::int64_t> out;
  for (const auto& item : *value) {
    if (!isInteger(item)) return std::nullopt;
    out.push_back(item.get<std::int64_t>());
  }
  return out;
}

}  // namespace

std::optional<StudySnapshot> StudySnapshot::decode(std::string_view jsonText) {
  // With exceptions off, malformed text yields a discarded value, which is not an object, so the
  // next test covers it too.
  const auto object = json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) return std::nullopt;
  auto lang = text(object, "lang");
  auto firstName = text(object, "firstName");
  const auto streak = integer(object, "streak");
  auto lastActiveDay = text(object, "lastActiveDay");
  auto weekStart = text(object, "weekStart");
  auto activeDays = flags(object, "activeDays");
  auto minutes = integers(object, "minutes");
  const auto sheetCount = integer(object, "sheetCount");
  if (!lang || !firstName || !streak || !lastActiveDay || !weekStart || !activeDays || !minutes || !sheetCount) {
    return std::nullopt;
  }
  // The values are matched by position. Four of them are strings, so swapping two of those would
  // still compile and mix up the fields.
  return StudySnapshot{
      std::move(*lang),       std::move(*firstName), *streak,    std::move(*lastActiveDay), std::move(*weekStart),
      std::move(*activeDays), std::move(*minutes),   *sheetCount};
}

std::string StudySnapshot::encode() const {
  // This type keeps insertion order, so the keys come out as assigned below; the plain json type
  // would sort them.
  nlohmann::ordered_json out;
  out["lang"] = lang;
  out["firstName"] = firstName;
  out["streak"] = streak;
  out["lastActiveDay"] = lastActiveDay;
  out["weekStart"] = weekStart;
  out["activeDays"] = activeDays;
  out["minutes"] = minutes;
  out["sheetCount"] = sheetCount;
  // The text is a single line without indentation. Bytes that are not valid UTF-8 are replaced,
  // where the default handler would throw.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// No store, no text and text that does not decode all give nullopt, so a caller cannot tell them
// apart.
std::optional<StudySnapshot> loadSnapshot(const ios::UserDefaults* store) {
  if (store == nullptr) return std::nullopt;
  const auto text = store->string(kSnapshotKey);
  if (!text) return std::nullopt;
  return StudySnapshot::decode(*text);
}

}  // namespace widgets
