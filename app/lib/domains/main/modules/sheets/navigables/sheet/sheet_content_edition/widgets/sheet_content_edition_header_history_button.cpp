/*
 * Draws one history button whose enabled flag settles its icon colour, its opacity and whether it
 * has a tap callback.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_header_history_button.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentEditionHeaderHistoryButton::build(tk::BuildContext& context) const {
  const auto iconColor = _enabled ? CustomTokens::iconNormal(context) : CustomTokens::iconSubtle(context);
  // The label sits outside the opacity and the gesture, so it stays the same when the button is
  // disabled. Disabling swaps in an empty callback. The corner radius of 40 / 2 = 20 turns the
  // square box into a disc.
  return tk::Semantics(
      {.label = tk::tr(context, _tooltipKey), .button = true},
      tk::GestureDetector(
          {.onTap = _enabled ? _onTap : tk::VoidCallback{}, .behavior = tk::HitTestBehavior::opaque},
          tk::Opacity(_enabled ? 1.0 : kDisabledOpacity,
                      tk::Box({.width = kSize,
                               .height = kSize,
                               .border = tk::Border::all(CustomTokens::borderMedium(context), 1),
                               .borderRadius = tk::BorderRadius::circular(kSize / 2),
                               .alignment = tk::Alignment::center()},
                              tk::Icon(_icon, {.size = 20, .color = iconColor})))));
}

}  // namespace quorvel
