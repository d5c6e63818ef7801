/*
 * Puts one or two action cards in a row of equal shares, the second depending on its options.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_top_actions.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_action_card.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel {

tk::WidgetPtr SheetBottomSheetTopActions::build(tk::BuildContext& /*context*/) const {
  const auto& o = _options;
  tk::WidgetList cards{
      tk::Expanded(SheetBottomSheetActionCard({.icon = o.firstIcon, .label = o.firstLabel, .onTap = o.onFirstTap}))};
  // The label is tested for presence before it is read, so a missing one is never dereferenced. If
  // any of the three tests fails, the gap is left out too and the first card fills the row.
  if (o.onSecondTap && o.secondLabel && !o.secondLabel->empty()) {
    cards.push_back(tk::SizedBox({.width = 12}));
    cards.push_back(tk::Expanded(
        SheetBottomSheetActionCard({.icon = o.secondIcon, .label = *o.secondLabel, .onTap = o.onSecondTap})));
  }
  return tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::stretch}, std::move(cards));
}

}  // namespace quorvel
