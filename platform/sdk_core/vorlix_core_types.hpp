#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlix::native {

enum class VorlixProduct { analytics, notifications };

// A property value of an event.
using AnalyticsValue = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string>;
using AnalyticsProps = std::map<std::string, AnalyticsValue>;

enum class VorlixInitStatus { ready, notConfigured, unavailable, unknown };
enum class VorlixUnavailableReason { disabled };

// The result of starting a product of the SDK.
struct VorlixInitResult {
  VorlixInitStatus status = VorlixInitStatus::unknown;
  std::optional<VorlixUnavailableReason> reason;

  static VorlixInitResult ready() { return {VorlixInitStatus::ready, std::nullopt}; }
  static VorlixInitResult notConfigured() { return {VorlixInitStatus::notConfigured, std::nullopt}; }
  static VorlixInitResult unavailable() { return {VorlixInitStatus::unavailable, VorlixUnavailableReason::disabled}; }
  static VorlixInitResult unknown() { return {VorlixInitStatus::unknown, std::nullopt}; }
  [[nodiscard]] bool isReady() const { return status == VorlixInitStatus::ready; }
  friend bool operator==(const VorlixInitResult&, const VorlixInitResult&) = default;
};

enum class ConsentState { granted, denied, undecided };
// What a consent is for; none means every purpose.
enum class ConsentPurpose { replay };

struct VorlixReplayConfig {
  double sampleRate = 1.0;
  bool maskAllText = true;
  bool maskAllImages = true;
  friend bool operator==(const VorlixReplayConfig&, const VorlixReplayConfig&) = default;
};

// The core's word on session replay: a configuration means record with it.
struct ReplayAvailability {
  VorlixInitResult result;
  std::optional<VorlixReplayConfig> config;
};

// One frame of an error of a bridged runtime, with the keys its map had.
using BridgedStackFrame = std::map<std::string, AnalyticsValue>;

struct BridgedError {
  std::string runtime;
  bool fatal = false;
  std::string type;
  std::optional<std::string> message;
  std::vector<BridgedStackFrame> frames;
};

std::string_view toString(VorlixProduct product);
std::string_view toString(VorlixInitStatus status);
std::string_view toString(ConsentState state);

}  // namespace vorlix::native
