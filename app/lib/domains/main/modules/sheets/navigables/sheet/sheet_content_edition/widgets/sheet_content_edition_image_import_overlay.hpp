#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Covers the editor screen while a new picture uploads: dims it, takes every
// touch, and shows a loading card.
class SheetContentEditionImageImportOverlay final : public tk::StatelessWidget {
 public:
  static constexpr double kPlaceholderWidth = 220;

  SheetContentEditionImageImportOverlay() = default;
  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
