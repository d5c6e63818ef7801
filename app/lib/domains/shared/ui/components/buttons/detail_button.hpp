#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct DetailButtonOptions {
  std::string icon;  // SVG asset path
  bool isLoading = false;
  double size = 40;
  double iconSize = 20;
  std::optional<tk::Color> iconColor;        // iconNormal when absent
  std::optional<tk::Color> loaderColor;      // textNormal when absent
  std::optional<tk::Color> backgroundColor;  // layoutSurfaceNormal when absent
  tk::VoidCallback onTap;
};

// A small square icon button of list rows. While loading it shows a spinner
// but still calls `onTap`: callers that must not run twice check their own state.
class DetailButton final : public tk::StatelessWidget {
 public:
  explicit DetailButton(DetailButtonOptions options) : _options(std::move(options)) {}
  const DetailButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  DetailButtonOptions _options;
};

}  // namespace quorvel
