#pragma once

#include <optional>
#include <string_view>

#include "frameworks/vorlix_notifications/vorlix_notifications_export.hpp"

namespace vorlix::native {

// What happened to a delivered message, as reported to the SDK backend.
enum class TrackEvent { opened, clicked, dismissed };

// Events a host app reports; only some reach the core's analytics.
enum class AutomationEvent { appOpen, appBackground, purchase, customEvent, pushOptIn, sessionStart };

// Raw texts ("clicked", "custom_event"); an unknown text gives none.
VORLIX_NOTIFICATIONS_API std::string_view toString(TrackEvent event);
VORLIX_NOTIFICATIONS_API std::optional<TrackEvent> trackEventFrom(std::string_view text);
VORLIX_NOTIFICATIONS_API std::string_view toString(AutomationEvent event);
VORLIX_NOTIFICATIONS_API std::optional<AutomationEvent> automationEventFrom(std::string_view text);

}  // namespace vorlix::native
