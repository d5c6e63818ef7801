/*
 * Sends events to two sinks and errors to a third, catching standard exceptions around each so
 * that one failing sink does not stop another. The logging calls work on a copy of the services
 * taken under the mutex. The caster's reporting goes through the same manager: failed casts and
 * non-list values become non-fatal errors, while rejected list elements reach only the console.
 */
#include "app/lib/domains/shared/managers/analytics_manager.hpp"

#include <unicode/unistr.h>

#include <cstdint>

#include "packages/vorlix_core/vorlix_core.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

constexpr int32_t kVorlixNameMaxLength = 64;

}  // namespace

AnalyticsManager& AnalyticsManager::instance() {
  static AnalyticsManager manager;
  return manager;
}

void AnalyticsManager::setServices(Services services) {
  std::lock_guard lock(_mutex);
  _services = std::move(services);
}

AnalyticsManager::Services AnalyticsManager::services() const {
  std::lock_guard lock(_mutex);
  return _services;
}

void AnalyticsManager::logEvent(std::string_view name, std::optional<Json> properties) {
  // The copy keeps the services alive during the calls even if setServices() replaces them, and no
  // lock is held while they run.
  const Services services = this->services();
  try {
    // The properties are not moved here because the track call below still needs them.
    if (services.productAnalytics) services.productAnalytics->capture(std::string(name), properties);
  } catch (const std::exception& error) {
    tk::Log::debug("[Analytics] capture failed: {}", error.what());
  }
  try {
    // The SDK's calls run on the UI thread's loop; elsewhere there is none to send on.
    if (tk::EventLoop::currentOrNull() != nullptr) {
      vorlix::VorlixCore::instance().track(_vorlixEventName(name), std::move(properties)).ignore();
    }
  } catch (const std::exception& error) {
    tk::Log::debug("[Analytics] track failed: {}", error.what());
  }
}

void AnalyticsManager::logError(std::string_view message) {
  const Services services = this->services();
  if (!services.crashReporter) return;
  try {
    services.crashReporter->recordError({.error = std::string(message), .fatal = false});
  } catch (const std::exception& error) {
    tk::Log::debug("[Analytics] recordError failed: {}", error.what());
  }
}

std::string AnalyticsManager::_vorlixEventName(std::string_view name) {
  // The rule counts UTF-16 code units; invalid UTF-8 arrives as U+FFFD.
  const icu::UnicodeString units =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  std::string rewritten;
  rewritten.reserve(static_cast<std::size_t>(units.length()) + 8);
  for (int32_t i = 0; i < units.length(); ++i) {
    const char16_t unit = units.charAt(i);
    if (unit >= u'A' && unit <= u'Z') {
      rewritten += '_';
      rewritten += static_cast<char>(unit - u'A' + 'a');
    } else if ((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || unit == u'_') {
      rewritten += static_cast<char>(unit);
    } else {
      // A character outside the basic plane takes two UTF-16 units and so gives two underscores.
      rewritten += '_';
    }
  }
  // Cuts leading digits and underscores, including the one a first capital produces: "PageView"
  // becomes "_page_view", then "page_view"; "2ndTry" becomes "2nd_try", then "nd_try". A name
  // without any Latin letter gives an empty string.
  const auto start = rewritten.find_first_of("abcdefghijklmnopqrstuvwxyz");
  if (start == std::string::npos) return {};
  // Everything left is ASCII: one character per unit.
  return rewritten.substr(start, kVorlixNameMaxLength);
}

// Runs before castImpl picks its fallback or throws, so a mismatch covered by a default is
// reported too. The key and the found type go only to the console.
void Caster::reportCastFailure(std::string_view key, std::string_view failure) {
  AnalyticsManager::instance().logError("json_parsing_error");
  tk::Log::console("Error casting key '{}': {}", key, failure);
}

void Caster::reportListFailure() { AnalyticsManager::instance().logError("json_parsing_error"); }

void Caster::reportElementFailure(std::string_view failure) { tk::Log::console("Error casting element: {}", failure); }

}  // namespace quorvel
