#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct ActionCardOptions {
  std::string icon;  // asset path
  std::string title;
  std::string description;
  tk::VoidCallback onTap;
  bool isLoading = false;
  tk::Color iconBackgroundColor;
  tk::EdgeInsets insets = tk::EdgeInsets::all(20);
  double spacing = 8;  // between title and description
};

// A full-width entry that starts an action: an icon in a disc, a title and a
// description. While loading the disc shows a spinner and taps do nothing.
class ActionCard final : public tk::StatelessWidget {
 public:
  explicit ActionCard(ActionCardOptions options) : _options(std::move(options)) {}
  const ActionCardOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  ActionCardOptions _options;
};

}  // namespace quorvel
