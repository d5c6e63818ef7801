#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/platform_view_registry.hpp"

namespace host {

// The host's end of "focus_app_blocker" and of the platform view
// "focus_blocked_apps_view", for a device that cannot block apps:
//   "isAvailable" → false, "authorizationStatus" → "unavailable",
//   "requestAuthorization" → false, "pickApps" and "getSelectedCount" → 0,
//   "startBlocking" and "stopBlocking" → null (nothing to shield),
//   "updateBlockedAppsStyle" {style} → null, restyling every row shown.
// A row is made with its style map as creation parameters and drawn by the
// row painter, again at each style change. A style map holds "isDark" (a
// bool) and "border", "plusFill", "plusText" (ARGB integers); a malformed
// one answers "WRONG_ARGS" (and refuses the row). Serves while it lives.
class FocusAppBlockerHost {
 public:
  static constexpr const char* kChannelName = "focus_app_blocker";
  static constexpr const char* kViewType = "focus_blocked_apps_view";

  struct Style {
    bool isDark = false;
    std::uint32_t border = 0xFFFFFFFF;
    std::uint32_t plusFill = 0xFFEEEEF0;
    std::uint32_t plusText = 0xFF8E8E93;
    friend bool operator==(const Style&, const Style&) = default;
  };
  // Draws row `id` (made or restyled) with the number of apps blocked.
  using RowPainter = std::function<void(std::int64_t id, const Style& style, int blockedApps)>;

  FocusAppBlockerHost(std::shared_ptr<tk::BinaryMessenger> messenger, tk::PlatformViewRegistry& views,
                      RowPainter painter);
  ~FocusAppBlockerHost();
  FocusAppBlockerHost(const FocusAppBlockerHost&) = delete;
  FocusAppBlockerHost& operator=(const FocusAppBlockerHost&) = delete;

  // The style map given (nullopt for a null one); throws PlatformException "WRONG_ARGS".
  static std::optional<Style> styleOf(const tk::EncodableValue& value);

  // Every method called, in order.
  [[nodiscard]] std::vector<std::string> methods() const;
  // The rows not disposed, by view id, with the style each is drawn in.
  [[nodiscard]] std::map<std::int64_t, Style> rows() const;
  // Draws every row again (a page connected).
  void repaint() const;

 private:
  struct State;

  tk::MethodChannel _channel;
  std::shared_ptr<State> _state;
};

}  // namespace host
