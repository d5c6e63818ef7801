/*
 * Translates the outcome of a relaunch tap into analytics events and an optional user message. An
 * ignored tap gives neither, a sent one gives the request event alone, and a blocked one adds a
 * second event and picks a message from the reason and the retry time.
 */
#include "app/lib/domains/shared/managers/relaunch/relaunch_feedback.hpp"

#include <functional>

namespace quorvel {

std::size_t RelaunchAnalyticsEvent::hash() const {
  const std::size_t h = std::hash<std::string>{}(name);
  // Shifted copies of the name's hash are added before the xor, so the two hashes do not play
  // interchangeable parts.
  return h ^ (std::hash<nlohmann::json>{}(properties) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

std::string RelaunchAnalyticsEvent::toString() const {
  return "RelaunchAnalyticsEvent(" + name + ", " + properties.dump() + ")";
}

std::string RelaunchMessage::toString() const {
  return "RelaunchMessage(" + messageKey +
         ", relaunchableAt: " + (relaunchableAt ? relaunchableAt->toIso8601String() : "null") + ")";
}

RelaunchFeedback relaunchFeedbackOf(const std::optional<std::string>& emptySheetMessageKey,
                                    const TrackedGeneration& generation, RelaunchButtonKind kind,
                                    const RelaunchOutcome& outcome) {
  if (std::holds_alternative<RelaunchIgnored>(outcome)) return {};
  RelaunchAnalyticsEvent requested{
      "generation_relaunch_requested",
      {{"sheet_id", generation.sheetId}, {"type", key(generation.type)}, {"reason", analyticsValue(kind)}}};
  if (std::holds_alternative<RelaunchSent>(outcome)) return {{std::move(requested)}, std::nullopt};

  const auto& blocked = std::get<RelaunchBlocked>(outcome);
  RelaunchFeedback feedback;
  // Logged even when an empty sheet stopped the relaunch before a request was posted: it records
  // the tap, and the next event says why it was blocked.
  feedback.events.push_back(std::move(requested));
  feedback.events.push_back(
      {"generation_relaunch_blocked",
       {{"sheet_id", generation.sheetId}, {"type", key(generation.type)}, {"reason", analyticsValue(blocked.reason)}}});
  if (blocked.reason == RelaunchBlockedReason::emptySheet) {
    if (emptySheetMessageKey) feedback.message = RelaunchMessage{*emptySheetMessageKey, std::nullopt};
  } else if (blocked.suspectAt) {
    feedback.message = RelaunchMessage{kRelaunchAvailableAtMessageKey, blocked.suspectAt};
  } else {
    feedback.message = RelaunchMessage{kRelaunchRequestFailedMessageKey, std::nullopt};
  }
  return feedback;
}

}  // namespace quorvel
