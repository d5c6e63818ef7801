#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The heading of the title screen, shared with the from-scratch creation.
class SheetTitleEditionHeading final : public tk::StatelessWidget {
 public:
  static constexpr const char* kTextKey = "sheet_edition_view_title";
  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
