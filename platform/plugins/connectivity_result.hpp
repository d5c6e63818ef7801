#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace platform::plugins {

// A kind of network connection the device has. "none" is the report of a
// device without any.
enum class ConnectivityResult { wifi, cellular, ethernet, vpn, other, none };

// What the device reports at one moment: every kind it is connected by.
using ConnectivityResults = std::vector<ConnectivityResult>;

// "wifi", "cellular", "ethernet", "vpn", "other", "none".
std::string_view toString(ConnectivityResult result);
std::optional<ConnectivityResult> connectivityResultNamed(std::string_view name);

// Not empty, and every kind in it is "none".
bool isDisconnected(const ConnectivityResults& results);

}  // namespace platform::plugins
