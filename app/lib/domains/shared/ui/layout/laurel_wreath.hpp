#pragma once

#include <optional>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct LaurelWreathOptions {
  std::optional<tk::Color> color;  // `textLow` when empty
};

// A short content (a score and its caption) between two drawn laurel
// branches, the right one the mirror image of the left. Draws only.
class LaurelWreath final : public tk::StatelessWidget {
 public:
  static constexpr double kBranchWidth = 22;
  static constexpr double kBranchHeight = 52;
  static constexpr double kGap = 12;

  LaurelWreath(LaurelWreathOptions options, tk::WidgetPtr child) : _options(options), _child(std::move(child)) {}

  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  LaurelWreathOptions _options;
  tk::WidgetPtr _child;
};

}  // namespace quorvel
