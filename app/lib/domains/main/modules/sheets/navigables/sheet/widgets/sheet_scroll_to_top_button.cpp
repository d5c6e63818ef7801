#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_scroll_to_top_button.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_floating_round_button.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"

namespace quorvel {

tk::WidgetPtr SheetScrollToTopButton::build(tk::BuildContext&) const {
  // The arrow icon points right: three quarters of a turn point it up.
  return SheetFloatingRoundButton({.visible = _visible,
                                   .icon = CustomImages::iconArrow(),
                                   .iconTurns = 0.75,
                                   .semanticsKey = "sheet_scroll_to_top_button",
                                   .onTap = _onTap});
}

}  // namespace quorvel
