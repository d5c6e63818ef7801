#pragma once

#include <string>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A network image drawn at a fixed width; a placeholder of its aspect ratio
// while it loads, nothing when it fails.
class SheetContentFitWidthNetworkImage final : public tk::StatelessWidget {
 public:
  SheetContentFitWidthNetworkImage(std::string address, double width, double aspectRatio, bool fade)
      : _address(std::move(address)), _width(width), _aspectRatio(aspectRatio), _fade(fade) {}
  // The editor's images fade in from full opacity, so they draw the same.
  bool fade() const noexcept { return _fade; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _address;
  double _width;
  double _aspectRatio;
  bool _fade;
};

}  // namespace quorvel
