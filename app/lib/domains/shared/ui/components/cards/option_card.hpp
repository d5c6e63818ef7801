#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct OptionCardOptions {
  std::string image;  // asset path
  double imageShift = 0;  // fraction of the image height; negative moves it up
  std::string title;
  std::string description;
  tk::BorderRadius borderRadius;
  bool isEnabled = true;
  tk::VoidCallback onTap;
};

// One tile of a choice grid: a picture in a 40 x 40 window, a title and a
// short description. A disabled tile is dimmed and still vibrates on tap.
class OptionCard final : public tk::StatelessWidget {
 public:
  static constexpr double kImageSide = 40;
  static constexpr double kDisabledOpacity = 0.4;

  explicit OptionCard(OptionCardOptions options) : _options(std::move(options)) {}
  const OptionCardOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  OptionCardOptions _options;
};

}  // namespace quorvel
