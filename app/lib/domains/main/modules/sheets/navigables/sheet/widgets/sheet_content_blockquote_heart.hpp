#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The heart at the start of a blockquote card, 24 × 24.
class SheetContentBlockquoteHeart final : public tk::StatelessWidget {
 public:
  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
