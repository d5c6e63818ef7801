#pragma once

#include <chrono>
#include <string>

#include "app/lib/domains/shared/ui/components/containers/banner_type.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct CustomBannerOptions {
  std::string text;  // already translated
  BannerType type = BannerType::success;
};

// The transient message strip pinned to the top of the screen: slides down
// and fades in over 300 ms, goes back the same way after 2 s or at a tap.
// Shown by `BannerManager`, which removes it after 4 s.
class CustomBanner final : public tk::StatefulWidget {
 public:
  static constexpr auto kAnimationDuration = std::chrono::milliseconds(300);
  static constexpr auto kVisibleDuration = std::chrono::seconds(2);
  static constexpr double kPillWidth = 48;
  static constexpr double kPillHeight = 38;

  explicit CustomBanner(CustomBannerOptions options) : _options(std::move(options)) {}
  const CustomBannerOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  CustomBannerOptions _options;
};

}  // namespace quorvel
