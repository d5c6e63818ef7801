#pragma once

#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The hand-drawn dash across the available width (the screen's when
// unbounded), width × 2 / 191 high kept within 4 … 6, in the lower border colour.
class SheetContentHandDrawnDash final : public tk::StatelessWidget {
 public:
  explicit SheetContentHandDrawnDash(tk::EdgeInsets outerSpacing = {}) : _outerSpacing(outerSpacing) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;
  static double heightForWidth(double width);

 private:
  tk::EdgeInsets _outerSpacing;
};

}  // namespace quorvel
