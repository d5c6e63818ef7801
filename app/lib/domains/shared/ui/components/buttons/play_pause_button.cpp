#include "app/lib/domains/shared/ui/components/buttons/play_pause_button.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {

tk::WidgetPtr PlayPauseButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const double w = o.borderWidth;
  const std::string& icon = o.isPlaying ? CustomImages::iconPause() : CustomImages::iconPlayer();
  tk::WidgetPtr face = tk::Box(
      {
          .width = o.size,
          .height = o.size,
          .color = o.backgroundColor.value_or(CustomTokens::layoutSurfaceWhite(context)),
          .borderRadius = tk::BorderRadius::circular(kRadius),
          .alignment = tk::Alignment::center(),
      },
      // The same dark icon in both modes, on the light face.
      tk::SvgPicture::asset(icon, {.width = o.iconSize,
                                   .height = o.iconSize,
                                   .color = CustomTokens::mainUnaffectedButton(context)}));
  // A ring as wide as the border around the face, following its corners; it
  // takes no space, so the button is `size` wide like its face.
  tk::WidgetPtr ring = tk::Positioned(
      {.left = -w, .top = -w, .right = -w, .bottom = -w},
      tk::IgnorePointer(tk::Box({.border = tk::Border::all(o.borderColor.value_or(kDefaultBorderColor), w),
                                 .borderRadius = tk::BorderRadius::circular(kRadius + w)})));
  return tk::GestureDetector({.onTap = o.onTap, .behavior = tk::HitTestBehavior::opaque},
                             tk::Stack({.clip = tk::ClipBehavior::none}, {face, ring}));
}

}  // namespace quorvel
