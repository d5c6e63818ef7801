/*
 * Converts track and automation events to and from their raw texts. Each enum has one table that
 * both directions read, so they cannot disagree; the public functions only pick the table for the
 * two scanning templates. The members of the notification error are defined here too.
 */
#include "frameworks/vorlix_notifications/notification_events.hpp"

#include <array>
#include <utility>

#include "frameworks/vorlix_notifications/vorlix_notifications_error.hpp"

namespace vorlix::native {

namespace notification_events_detail {

// The array's size is written out, so a new event needs both an entry and a higher count.
constexpr std::array<std::pair<TrackEvent, std::string_view>, 3> kTrackEvents{{
    {TrackEvent::opened, "opened"},
    {TrackEvent::clicked, "clicked"},
    {TrackEvent::dismissed, "dismissed"},
}};

constexpr std::array<std::pair<AutomationEvent, std::string_view>, 6> kAutomationEvents{{
    {AutomationEvent::appOpen, "app_open"},
    {AutomationEvent::appBackground, "app_background"},
    {AutomationEvent::purchase, "purchase"},
    {AutomationEvent::customEvent, "custom_event"},
    {AutomationEvent::pushOptIn, "push_opt_in"},
    {AutomationEvent::sessionStart, "session_start"},
}};

// A value without an entry gives an empty view. The views point at string literals, so callers may
// keep them.
template <class E, std::size_t N>
std::string_view textOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
  for (const auto& [entry, text] : table) {
    if (entry == value) return text;
  }
  return {};
}

// The comparison is exact, case included: "clicked" is found, "Clicked" gives none.
template <class E, std::size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view text) {
  for (const auto& [entry, raw] : table) {
    if (raw == text) return entry;
  }
  return std::nullopt;
}

}  // namespace notification_events_detail

namespace ned = notification_events_detail;

std::string_view toString(TrackEvent event) { return ned::textOf(ned::kTrackEvents, event); }
std::optional<TrackEvent> trackEventFrom(std::string_view text) { return ned::valueOf(ned::kTrackEvents, text); }
std::string_view toString(AutomationEvent event) { return ned::textOf(ned::kAutomationEvents, event); }
std::optional<AutomationEvent> automationEventFrom(std::string_view text) {
  return ned::valueOf(ned::kAutomationEvents, text);
}

VorlixNotificationsError::~VorlixNotificationsError() = default;

const char* VorlixNotificationsError::what() const noexcept {
  // Every code other than notConfigured gets the second text.
  return _code == Code::notConfigured ? "The SDK is not configured yet."
                                      : "Push notifications are not authorized.";
}

}  // namespace vorlix::native
