#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The read view's rule: the hand-drawn dash with 24 above and below, at least 52 high.
class SheetContentHorizontalRule final : public tk::StatelessWidget {
 public:
  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
