#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/creation_status.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// Why a podcast generation failed, stored as "lack-data" / "server-issue".
enum class PodcastFailCode { lackData, serverIssue };

// Where a sheet's audio comes from.
enum class PodcastOrigin { generated, voiceRecording };

enum class PodcastLaunchOutcome { enqueued, requestFailed };

// Why an audio address could not be signed: the object is gone, or anything else.
enum class AudioLoadFailure { missing, transient };

// Played at 0.5, 1, 1.5 and 2 times the normal rate.
enum class PlayerSpeed { slow, normal, fast, veryFast };

// "12:generated": how the player names a sheet's track.
std::string trackKey(PodcastOrigin origin, std::int64_t sheetId);
// "sheets/12/audio.mp3", for both origins.
std::string storagePathFor(PodcastOrigin origin, std::int64_t sheetId);
double rate(PlayerSpeed speed);
PlayerSpeed next(PlayerSpeed speed);

// Stored codes: 1 not started, 2 in progress, 3 done, 0 failed; anything else not started.
CreationStatus creationStatusFromInt(std::optional<std::int64_t> code);

// One row of `podcasts`.
struct Podcast {
  std::int64_t id = 0;
  std::int64_t sheetId = 0;
  CreationStatus creationStatus = CreationStatus::notStarted;
  std::optional<std::string> audioPath;
  std::optional<std::int64_t> durationSeconds;
  std::optional<PodcastFailCode> failCode;
  std::optional<tk::DateTime> createdAt;

  // Throws JsonReadError when `audio_path` or `fail_code` is neither text nor null.
  static Podcast fromJson(const Json& json);
  // The placeholder between a generation request and the first row.
  static Podcast pending(std::int64_t sheetId);
  [[nodiscard]] Podcast inProgress() const {
    Podcast copy = *this;
    copy.creationStatus = CreationStatus::inProgress;
    return copy;
  }
};

}  // namespace quorvel
