#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A hand pointing down at the update button: the backhand image turned half a turn.
class ForceUpdatePointingHand final : public tk::StatelessWidget {
 public:
  static constexpr double kSize = 48;
  static constexpr double kTurn = 3.141592653589793;

  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
