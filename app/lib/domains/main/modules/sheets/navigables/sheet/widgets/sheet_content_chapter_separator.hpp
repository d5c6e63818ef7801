#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A bar 4 high in the lower border colour that passes the column's margins by
// `bleed` on each side.
class SheetContentChapterSeparator final : public tk::StatelessWidget {
 public:
  explicit SheetContentChapterSeparator(double bleed) : _bleed(bleed) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  double _bleed;
};

}  // namespace quorvel
