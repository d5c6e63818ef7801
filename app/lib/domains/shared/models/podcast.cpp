/*
 * Reads podcast rows and maps the small enums around them to track names, playback rates and
 * statuses. Numbers are read leniently, falling back to 0 or to none, while an audio path or fail
 * code of the wrong type throws. An unknown status or fail code does not stop the read.
 */
#include "app/lib/domains/shared/models/podcast.hpp"

#include <cmath>
#include <string>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"

namespace quorvel {

namespace {

// Integers as they are, other numbers truncated, decimal texts parsed.
std::optional<std::int64_t> asInt(const Json& json, std::string_view key) {
  auto it = json.find(key);
  if (it == json.end()) return std::nullopt;
  const Json& value = *it;
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double number = std::trunc(value.get<double>());
    // Converting a double outside the 64-bit range is undefined, so NaN, infinity and magnitudes
    // above 9.2e18, just under the limit of about 9.22e18, give none.
    if (!std::isfinite(number) || std::fabs(number) > 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    try {
      std::size_t used = 0;
      auto parsed = std::stoll(text, &used, 10);
      // The whole text has to be used: "12" gives 12, but "12.5" stops after two characters and
      // gives none. Text without digits or with too large a number makes stoll throw, which also
      // ends in none.
      if (used == text.size()) return parsed;
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

std::optional<std::string> textOrNull(const Json& json, std::string_view key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw JsonReadError("'" + std::string(key) + "' is not a String");
  return it->get<std::string>();
}

}  // namespace

std::string trackKey(PodcastOrigin origin, std::int64_t sheetId) {
  return std::to_string(sheetId) + (origin == PodcastOrigin::generated ? ":generated" : ":voiceRecording");
}

std::string storagePathFor(PodcastOrigin, std::int64_t sheetId) {
  return "sheets/" + std::to_string(sheetId) + "/audio.mp3";
}

double rate(PlayerSpeed speed) {
  switch (speed) {
    case PlayerSpeed::slow: return 0.5;
    case PlayerSpeed::normal: return 1.0;
    case PlayerSpeed::fast: return 1.5;
    case PlayerSpeed::veryFast: return 2.0;
  }
  return 1.0;
}

PlayerSpeed next(PlayerSpeed speed) {
  // The cast relies on the enumerators being in speed order without gaps; veryFast is handled
  // first because adding one to it would leave the enum.
  return speed == PlayerSpeed::veryFast ? PlayerSpeed::slow : static_cast<PlayerSpeed>(static_cast<int>(speed) + 1);
}

CreationStatus creationStatusFromInt(std::optional<std::int64_t> code) {
  if (!code) return CreationStatus::notStarted;
  return creationStatusFromCode(*code).value_or(CreationStatus::notStarted);
}

Podcast Podcast::fromJson(const Json& json) {
  if (!json.is_object()) throw JsonReadError("a podcast row is not an object");
  Podcast podcast;
  podcast.id = asInt(json, "id").value_or(0);
  podcast.sheetId = asInt(json, "sheet_id").value_or(0);
  podcast.creationStatus = creationStatusFromInt(asInt(json, "creation_status"));
  podcast.audioPath = textOrNull(json, "audio_path");
  podcast.durationSeconds = asInt(json, "duration_seconds");
  // A text other than these two leaves failCode empty, the same as a row without one.
  if (auto fail = textOrNull(json, "fail_code")) {
    if (*fail == "lack-data") podcast.failCode = PodcastFailCode::lackData;
    if (*fail == "server-issue") podcast.failCode = PodcastFailCode::serverIssue;
  }
  if (auto it = json.find("created_at"); it != json.end() && it->is_string()) {
    podcast.createdAt = tk::DateTime::parse(it->get_ref<const std::string&>());
  }
  return podcast;
}

Podcast Podcast::pending(std::int64_t sheetId) {
  Podcast podcast;
  podcast.sheetId = sheetId;
  podcast.creationStatus = CreationStatus::inProgress;
  return podcast;
}

}  // namespace quorvel
