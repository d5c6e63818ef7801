#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct DottedButtonOptions {
  std::string text;  // shown as given
  std::string icon;  // SVG asset path
  double iconSize = 24;
  tk::EdgeInsets padding = tk::EdgeInsets::all(16);
  std::optional<tk::TextStyle> textStyle;  // body L_medium in textNormal, line height 1.4, when absent
  tk::VoidCallback onTap;
};

// A dashed import area: an icon and a text inside a dashed rounded outline.
class DottedButton final : public tk::StatelessWidget {
 public:
  explicit DottedButton(DottedButtonOptions options) : _options(std::move(options)) {}
  const DottedButtonOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  DottedButtonOptions _options;
};

}  // namespace quorvel
