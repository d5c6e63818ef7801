/*
 * Draws a full-width card with a label on the left and a status icon on the right. The status
 * picks the icon: a coloured disc for a finished step, a spinner for one that is running or
 * waiting. Card, label and spinner take their colours from the theme, while the discs use the
 * class's constants.
 */
#include "app/lib/domains/shared/ui/components/progress_bars/row_text_progression_block.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

// The radius is half the 24 px side, which turns the square box into a circle around the 16 px
// white icon.
tk::WidgetPtr progressionDisc(tk::Color fill, const std::string& icon) {
  return tk::Box({.width = 24,
                  .height = 24,
                  .color = fill,
                  .borderRadius = tk::BorderRadius::circular(12),
                  .alignment = tk::Alignment::center()},
                 tk::SvgPicture::asset(icon, {.width = 16, .height = 16, .color = tk::colors::white}));
}

// Padding of 4 on each side of the 24 px box leaves 16 px for the ring. The outer size equals the
// disc's, so the label keeps its width when the status changes.
tk::WidgetPtr progressionSpinner(tk::Color color) {
  return tk::Box({.width = 24, .height = 24, .padding = tk::EdgeInsets::all(4)},
                 tk::CircularProgressIndicator({.strokeWidth = 3, .color = color}));
}

}  // namespace

tk::WidgetPtr RowTextProgressionBlock::build(tk::BuildContext& context) const {
  const tk::Color ink = CustomTokens::layoutSurfaceInvert(context);
  tk::WidgetPtr icon;
  // There is no default case: a status added to the enum needs its own case here, or the row
  // receives a null icon.
  switch (_options.status) {
    case RowTextProgressionBlockStatus::success: icon = progressionDisc(kSuccessDisc, CustomImages::iconCheck()); break;
    case RowTextProgressionBlockStatus::error: icon = progressionDisc(kErrorDisc, CustomImages::iconClose()); break;
    case RowTextProgressionBlockStatus::loading: icon = progressionSpinner(ink); break;
    // Waiting uses the same spinner as loading, told apart by its opacity alone.
    case RowTextProgressionBlockStatus::pending: icon = tk::Opacity(kPendingOpacity, progressionSpinner(ink)); break;
  }
  return tk::Box({.width = tk::kInfinity,
                  .padding = tk::EdgeInsets::all(16),
                  .color = CustomTokens::layoutSurfaceModerate(context),
                  .borderRadius = tk::BorderRadius::circular(12)},
                 tk::Row({
                     // The label takes the free space, so a long one wraps before the icon.
                     tk::Expanded(tk::Text(_options.text,
                                           CustomTextStyles::body({.color = ink, .fontSize = BodyFontSizeHelper::M_bold}))),
                     std::move(icon),
                 }));
}

}  // namespace quorvel
