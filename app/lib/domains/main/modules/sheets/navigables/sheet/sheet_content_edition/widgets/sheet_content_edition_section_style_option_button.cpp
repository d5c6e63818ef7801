/*
 * Builds one tappable option from its settings: an optional icon with a gap, then the label,
 * centred in a box whose fill and border depend on the selected flag. It holds no state, so a
 * changed mark needs a new widget from the parent.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_section_style_option_button.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentEditionSectionStyleBottomSheetOptionButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  std::vector<tk::WidgetPtr> content;
  if (o.icon) {
    content.push_back(tk::SvgPicture::asset(*o.icon, {.width = 20, .height = 20, .color = CustomTokens::textNormal(context)}));
    content.push_back(tk::SizedBox({.width = 8}));
  }
  // The label may shrink to the room left beside the icon, which lets long text be cut instead of
  // overflowing the row. A null label becomes an empty box.
  content.push_back(tk::Flexible({}, o.label ? o.label : tk::WidgetPtr(tk::SizedBox::shrink())));
  // Copied so that the handler does not depend on this widget's lifetime. Without an action, a tap
  // still gives the haptic impact.
  auto onTap = o.onTap;
  return tk::GestureDetector(
      {.onTap =
           [onTap] {
             tk::HapticFeedback::lightImpact();
             if (onTap) onTap();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Box({.height = 48,
               .padding = tk::EdgeInsets::symmetric(16, 0),
               .color = o.selected ? CustomTokens::layoutSurfaceNormal(context) : CustomTokens::layoutDeep(context),
               .border = o.selected ? std::optional<tk::Border>(tk::Border::all(CustomTokens::borderMedium(context), 1))
                                    : std::nullopt,
               .borderRadius = o.borderRadius,
               .alignment = tk::Alignment::center()},
              tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::center,
                       .crossAxisAlignment = tk::CrossAxisAlignment::center,
                       .mainAxisSize = tk::MainAxisSize::min},
                      std::move(content))));
}

}  // namespace quorvel
