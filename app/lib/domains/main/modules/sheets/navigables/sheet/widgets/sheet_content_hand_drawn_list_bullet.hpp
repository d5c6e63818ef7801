#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The hand-drawn bullet, 6 × 6, in the subtle icon colour.
class SheetContentHandDrawnListBullet final : public tk::StatelessWidget {
 public:
  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
