#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Why the main screen works offline.
enum class OfflineBannerMode {
  radioOffline,   // the device has no network
  pendingResync,  // back online, launch data still waits to be synchronised again
};

template <>
struct EnumDescriptor<OfflineBannerMode> {
  static constexpr std::string_view typeName = "OfflineBannerMode";
  static constexpr std::array<std::string_view, 2> names{"radioOffline", "pendingResync"};
};

// The static strip the main screen shows under the status bar while offline.
class OfflineModeBanner final : public tk::StatelessWidget {
 public:
  static constexpr double kIconSize = 20;

  explicit OfflineModeBanner(OfflineBannerMode mode) : _mode(mode) {}
  OfflineBannerMode mode() const noexcept { return _mode; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  OfflineBannerMode _mode;
};

}  // namespace quorvel
