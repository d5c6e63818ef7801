#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Above a section title: the hand-drawn dash with 32 above and below.
class SheetContentH2TitleSeparator final : public tk::StatelessWidget {
 public:
  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
