#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix::native {

// One replay video segment's bookkeeping, as `segment.json` and the upload's
// meta part carry it.
struct ReplaySegmentMeta {
  struct Screen {
    std::int64_t t = 0;  // ms from startedAt
    std::string name;
    friend bool operator==(const Screen&, const Screen&) = default;
  };
  struct Touch {
    std::int64_t t = 0;
    double x = 0;  // fraction of the window's width
    double y = 0;
    friend bool operator==(const Touch&, const Touch&) = default;
  };

  std::string sessionId;
  std::int64_t seq = 0;
  std::string kind = "video";
  std::string runtime = "ios";
  std::string startedAt;
  std::string endedAt;
  std::string sentAt;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::vector<Screen> screens;
  std::vector<Touch> touches;

  // None when a string is not valid UTF-8 (nothing is written then).
  [[nodiscard]] std::optional<std::string> encode() const;
  // Strict: every key present with its type; unknown keys are ignored.
  static std::optional<ReplaySegmentMeta> decode(std::string_view json);

  friend bool operator==(const ReplaySegmentMeta&, const ReplaySegmentMeta&) = default;
};

// A session's counters, kept across launches in the standard defaults.
struct ReplaySessionState {
  std::string sessionId;
  std::int64_t nextSeq = 0;
  std::int64_t recordedSeconds = 0;

  [[nodiscard]] std::optional<std::string> encode() const;
  static std::optional<ReplaySessionState> decode(std::string_view json);

  friend bool operator==(const ReplaySessionState&, const ReplaySessionState&) = default;
};

std::optional<ReplaySessionState> loadSessionState(std::string_view key);
void saveSessionState(std::string_view key, const ReplaySessionState& state);

// ISO 8601 in UTC with milliseconds and "Z": "2025-03-01T10:00:00.500Z".
std::string formatReplayTimestamp(std::chrono::system_clock::time_point at);
std::optional<std::chrono::system_clock::time_point> parseReplayTimestamp(std::string_view text);

// A name cut to its first `maxUnits` UTF-16 units, never inside a character,
// with any invalid UTF-8 sequence replaced by U+FFFD.
std::string cutToUtf16Units(std::string_view text, std::size_t maxUnits);

}  // namespace vorlix::native
