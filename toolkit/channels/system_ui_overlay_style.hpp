#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/base/brightness.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace tk {

// How the host draws the status bar and the navigation bar. Colours are ARGB
// (0xFF000000 is opaque black); an absent field leaves the host's choice.
struct SystemUiOverlayStyle {
  std::optional<std::uint32_t> statusBarColor;
  // The bar's background brightness (iOS reads this one).
  std::optional<Brightness> statusBarBrightness;
  std::optional<Brightness> statusBarIconBrightness;
  std::optional<std::uint32_t> systemNavigationBarColor;
  std::optional<Brightness> systemNavigationBarIconBrightness;

  // Light icons, for dark backgrounds.
  static SystemUiOverlayStyle light() {
    return {.statusBarBrightness = Brightness::dark,
            .statusBarIconBrightness = Brightness::light,
            .systemNavigationBarColor = 0xFF000000,
            .systemNavigationBarIconBrightness = Brightness::light};
  }
  // Dark icons, for light backgrounds.
  static SystemUiOverlayStyle dark() {
    return {.statusBarBrightness = Brightness::light,
            .statusBarIconBrightness = Brightness::dark,
            .systemNavigationBarColor = 0xFF000000,
            .systemNavigationBarIconBrightness = Brightness::light};
  }

  // The map the host reads: every field by name, null when absent; colours as
  // integers, brightness as "Brightness.light" / "Brightness.dark".
  [[nodiscard]] EncodableMap toEncodable() const;

  friend bool operator==(const SystemUiOverlayStyle&, const SystemUiOverlayStyle&) = default;
};

}  // namespace tk
