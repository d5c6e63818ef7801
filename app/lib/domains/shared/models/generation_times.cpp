/*
 * Reads, writes, compares and hashes the generation times of a sheet. Quiz entries sit in a vector
 * of id and entry pairs that behaves like a map: `fromJson` keeps the ids unique, `quiz` finds one
 * by a linear scan, and equality and hash ignore the order. These methods must be changed
 * together, because equal values have to give equal hashes.
 */
#include "app/lib/domains/shared/models/generation_times.hpp"

#include <algorithm>
#include <functional>

namespace quorvel {

GenerationTimes::GenerationTimes(Fields fields) : _fields(std::move(fields)) {}

const GenerationTimes& GenerationTimes::empty() {
  static const GenerationTimes kEmpty;
  return kEmpty;
}

GenerationTimes GenerationTimes::fromJson(const Json& value) {
  if (!value.is_object()) return empty();
  Fields fields;
  if (auto quizzes = value.find("quizzes"); quizzes != value.end() && quizzes->is_object()) {
    for (const auto& item : quizzes->items()) {
      const std::string& id = item.key();
      auto read = GenerationTimeEntry::fromJson(item.value());
      // Only a quiz whose value is not an object is dropped; the others are still read.
      if (!read) continue;
      // A repeated id replaces the earlier entry in its place instead of adding a second pair,
      // since equality counts on unique ids.
      auto existing = std::find_if(fields.quizzes.begin(), fields.quizzes.end(),
                                   [&id](const auto& pair) { return pair.first == id; });
      if (existing != fields.quizzes.end()) {
        existing->second = std::move(*read);
      } else {
        fields.quizzes.emplace_back(id, std::move(*read));
      }
    }
  }
  // A missing key and a value that is not an object both give no entry, while {} gives an entry
  // with both texts absent.
  auto entry = [&value](const char* key) -> std::optional<GenerationTimeEntry> {
    auto it = value.find(key);
    return it == value.end() ? std::nullopt : GenerationTimeEntry::fromJson(*it);
  };
  fields.metadata = entry("metadata");
  fields.content = entry("content");
  fields.memoCards = entry("memo_cards");
  fields.podcast = entry("podcast");
  return GenerationTimes(std::move(fields));
}

Json GenerationTimes::toJson() const {
  Json json = Json::object();
  // Tests the entry, not its texts: an entry without texts is written as {} and so is still there
  // when read back.
  if (_fields.metadata) json["metadata"] = _fields.metadata->toJson();
  if (_fields.content) json["content"] = _fields.content->toJson();
  if (_fields.memoCards) json["memo_cards"] = _fields.memoCards->toJson();
  if (_fields.podcast) json["podcast"] = _fields.podcast->toJson();
  if (!_fields.quizzes.empty()) {
    Json quizzes = Json::object();
    for (const auto& [id, entry] : _fields.quizzes) quizzes[id] = entry.toJson();
    json["quizzes"] = std::move(quizzes);
  }
  return json;
}

std::optional<GenerationTimeEntry> GenerationTimes::quiz(std::string_view id) const {
  for (const auto& [quizId, entry] : _fields.quizzes) {
    if (quizId == id) return entry;
  }
  return std::nullopt;
}

bool operator==(const GenerationTimes& a, const GenerationTimes& b) {
  if (a._fields.metadata != b._fields.metadata || a._fields.content != b._fields.content ||
      a._fields.memoCards != b._fields.memoCards || a._fields.podcast != b._fields.podcast ||
      a._fields.quizzes.size() != b._fields.quizzes.size()) {
    return false;
  }
  // With equal sizes and unique ids, finding each pair of `a` in `b` is enough; no reverse check
  // is needed. An id `b` lacks gives an empty optional, which never equals an entry.
  return std::all_of(a._fields.quizzes.begin(), a._fields.quizzes.end(),
                     [&b](const auto& pair) { return b.quiz(pair.first) == pair.second; });
}

std::size_t GenerationTimes::hash() const {
  auto entryHash = [](const std::optional<GenerationTimeEntry>& entry) -> std::size_t {
    if (!entry) return 0x9e3779b9;
    std::hash<std::string> text;
    // An absent text is hashed as "\x01" rather than as "", so that absent and empty, which
    // compare unequal, don't share a hash input.
    return text(entry->startedAt().value_or("\x01")) * 31 + text(entry->suspectAt().value_or("\x01"));
  };
  std::size_t result = entryHash(_fields.metadata);
  // Multiplying at each step makes the position count, so the same entry under `metadata` or under
  // `content` normally hashes differently.
  result = result * 31 + entryHash(_fields.content);
  result = result * 31 + entryHash(_fields.memoCards);
  result = result * 31 + entryHash(_fields.podcast);
  // Order-independent, as equality is.
  std::size_t quizzes = 0;
  // XOR gives the same result in any order. The id is mixed into each term, which ties an entry to
  // its quiz.
  for (const auto& [id, entry] : _fields.quizzes) quizzes ^= std::hash<std::string>{}(id)*17 + entryHash(entry);
  return result * 31 + quizzes;
}

std::string GenerationTimes::toString() const {
  auto entry = [](const std::optional<GenerationTimeEntry>& value) {
    return value ? value->toString() : std::string("null");
  };
  std::string quizzes;
  // Follows the stored order, so two equal values can print their quizzes differently; compare
  // with `==`, not by this text.
  for (const auto& [id, value] : _fields.quizzes) {
    if (!quizzes.empty()) quizzes += ", ";
    quizzes += id + ": " + value.toString();
  }
  return "GenerationTimes(metadata: " + entry(_fields.metadata) + ", content: " + entry(_fields.content) +
         ", memoCards: " + entry(_fields.memoCards) + ", podcast: " + entry(_fields.podcast) + ", quizzes: {" +
         quizzes + "})";
}

}  // namespace quorvel
