#include "app/lib/domains/shared/models/generation_time_entry.hpp"

namespace quorvel {

namespace {
// Lenient: anything but a text reads as absent (named apart from the strict
// readers other models keep, since unity batches put them in one unit).
std::optional<std::string> stringOrAbsent(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
}  // namespace

std::optional<GenerationTimeEntry> GenerationTimeEntry::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  return GenerationTimeEntry(stringOrAbsent(value, "started_at"), stringOrAbsent(value, "suspect_at"));
}

Json GenerationTimeEntry::toJson() const {
  Json json = Json::object();
  if (_startedAt) json["started_at"] = *_startedAt;
  if (_suspectAt) json["suspect_at"] = *_suspectAt;
  return json;
}

std::optional<tk::DateTime> GenerationTimeEntry::suspectAtDate() const {
  if (!_suspectAt) return std::nullopt;
  return tk::DateTime::parse(*_suspectAt);
}

std::string GenerationTimeEntry::toString() const {
  return "GenerationTimeEntry(startedAt: " + _startedAt.value_or("null") +
         ", suspectAt: " + _suspectAt.value_or("null") + ")";
}

}  // namespace quorvel
