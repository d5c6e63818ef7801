#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/relaunch/relaunch_button_kind.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_outcome.hpp"
#include "app/lib/domains/shared/managers/relaunch/tracked_generation.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/base/json.hpp"

namespace quorvel {

// One analytics event to log after a relaunch tap. Properties compare as a
// map, whatever their order.
struct RelaunchAnalyticsEvent {
  std::string name;
  nlohmann::json properties = nlohmann::json::object();

  [[nodiscard]] std::size_t hash() const;
  // "RelaunchAnalyticsEvent(generation_relaunch_requested, {...})".
  [[nodiscard]] std::string toString() const;
  friend bool operator==(const RelaunchAnalyticsEvent&, const RelaunchAnalyticsEvent&) = default;
  friend std::ostream& operator<<(std::ostream& out, const RelaunchAnalyticsEvent& e) { return out << e.toString(); }
};

// What to tell the user: a translation key and, when known, the time from
// which a relaunch will be taken (shown as an information rather than an error).
struct RelaunchMessage {
  std::string messageKey;
  std::optional<tk::DateTime> relaunchableAt;

  // "RelaunchMessage(generation_relaunch_available_at, relaunchableAt: ...)".
  [[nodiscard]] std::string toString() const;
  friend bool operator==(const RelaunchMessage&, const RelaunchMessage&) = default;
  friend std::ostream& operator<<(std::ostream& out, const RelaunchMessage& m) { return out << m.toString(); }
};

struct RelaunchFeedback {
  // In the order to log them.
  std::vector<RelaunchAnalyticsEvent> events;
  std::optional<RelaunchMessage> message;
  friend bool operator==(const RelaunchFeedback&, const RelaunchFeedback&) = default;
};

inline constexpr const char* kRelaunchAvailableAtMessageKey = "generation_relaunch_available_at";
inline constexpr const char* kRelaunchRequestFailedMessageKey = "sheet_content_podcast_generation_request_failed_alert";

// The events and the message of one relaunch tap. `emptySheetMessageKey` is
// the caller's message for a sheet without content (none: nothing shown).
RelaunchFeedback relaunchFeedbackOf(const std::optional<std::string>& emptySheetMessageKey,
                                    const TrackedGeneration& generation, RelaunchButtonKind kind,
                                    const RelaunchOutcome& outcome);

}  // namespace quorvel

template <>
struct std::hash<quorvel::RelaunchAnalyticsEvent> {
  std::size_t operator()(const quorvel::RelaunchAnalyticsEvent& event) const { return event.hash(); }
};
