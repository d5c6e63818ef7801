#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct CoachCirclePictureOptions {
  std::string image;  // asset path
  double size = 80;
  tk::Color backgroundColor;
  std::optional<tk::LinearGradient> gradient;  // a ring of `ringWidth` around the picture
  double ringWidth = 4;
};

// A coach's round portrait, with or without a gradient ring.
class CoachCirclePicture final : public tk::StatelessWidget {
 public:
  explicit CoachCirclePicture(CoachCirclePictureOptions options) : _options(std::move(options)) {}
  const CoachCirclePictureOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  CoachCirclePictureOptions _options;
};

}  // namespace quorvel
