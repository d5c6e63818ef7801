#include "app/lib/domains/shared/managers/analytics_manager.hpp"

#include <cstdint>

#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

constexpr std::size_t kVorlixNameMaxLength = 64;

bool isLowerAsciiLetter(char c) { return c >= 'a' && c <= 'z'; }

// Length of the UTF-8 sequence starting at `text[i]` and the number of UTF-16
// units its code point takes; {1, 1} for a byte that starts no valid sequence.
std::pair<std::size_t, std::size_t> utf8Sequence(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
  } else {
    return {1, 1};
  }
  if (i + length > text.size()) return {1, 1};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0u) != 0x80u) return {1, 1};
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
  const bool invalid = codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF);
  if (overlong || invalid) return {1, 1};
  return {length, codePoint >= 0x10000 ? 2 : 1};
}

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
  const Services services = this->services();
  try {
    if (services.productAnalytics) services.productAnalytics->capture(std::string(name), properties);
  } catch (const std::exception& error) {
    tk::Log::debug("[Analytics] capture failed: {}", error.what());
  }
  try {
    if (services.vorlixCore) services.vorlixCore->track(_vorlixEventName(name), std::move(properties)).ignore();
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
  std::string rewritten;
  rewritten.reserve(name.size() + 8);
  for (std::size_t i = 0; i < name.size();) {
    const char c = name[i];
    if (c >= 'A' && c <= 'Z') {
      rewritten += '_';
      rewritten += static_cast<char>(c - 'A' + 'a');
      ++i;
    } else if (isLowerAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_') {
      rewritten += c;
      ++i;
    } else {
      // One underscore per UTF-16 unit: a character outside the BMP gives two.
      auto [length, units] = utf8Sequence(name, i);
      rewritten.append(units, '_');
      i += length;
    }
  }
  std::size_t start = 0;
  while (start < rewritten.size() && !isLowerAsciiLetter(rewritten[start])) ++start;
  // Everything left is ASCII, so characters and bytes agree.
  return rewritten.substr(start, kVorlixNameMaxLength);
}

void Caster::reportCastFailure(std::string_view key, std::string_view failure) {
  AnalyticsManager::instance().logError("json_parsing_error");
  tk::Log::console("Error casting key '{}': {}", key, failure);
}

void Caster::reportListFailure() { AnalyticsManager::instance().logError("json_parsing_error"); }

void Caster::reportElementFailure(std::string_view failure) {
  tk::Log::console("Error casting element: {}", failure);
}

}  // namespace quorvel
