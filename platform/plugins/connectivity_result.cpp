/*
 * Converts connection kinds to and from their names through one table, and tells whether a report
 * means no connection.
 */
#include "platform/plugins/connectivity_result.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace platform::plugins {

namespace {

// Keep the size equal to the number of rows: a spare element would be zero-filled as wifi with an
// empty name, and an empty name would then be found as wifi.
constexpr std::array<std::pair<ConnectivityResult, std::string_view>, 6> kConnectivityNames{{
    {ConnectivityResult::wifi, "wifi"},
    {ConnectivityResult::cellular, "cellular"},
    {ConnectivityResult::ethernet, "ethernet"},
    {ConnectivityResult::vpn, "vpn"},
    {ConnectivityResult::other, "other"},
    {ConnectivityResult::none, "none"},
}};

}  // namespace

std::string_view toString(ConnectivityResult result) {
  for (const auto& [kind, name] : kConnectivityNames) {
    if (kind == result) return name;
  }
  return "other";
}

std::optional<ConnectivityResult> connectivityResultNamed(std::string_view name) {
  for (const auto& [kind, known] : kConnectivityNames) {
    if (known == name) return kind;
  }
  return std::nullopt;
}

bool isDisconnected(const ConnectivityResults& results) {
  // all_of is true for an empty range, hence the separate test. {none} gives true; {none, wifi}
  // and {} give false.
  return !results.empty() &&
         std::all_of(results.begin(), results.end(), [](ConnectivityResult kind) { return kind == ConnectivityResult::none; });
}

}  // namespace platform::plugins
