/*
 * Layers the gradient band, the coach and a front picture in one stack. The coach's portrait is
 * looked up while building, which ties the header to the user's profile unless the caller names a
 * picture.
 */
#include "app/lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view_header.hpp"

#include <optional>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/enums/coach.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {

std::string GradientClassicViewHeader::coachPictureFor(tk::BuildContext& context,
                                                       const std::optional<std::string>& given) {
  // A given picture returns before the profile is looked at, so such a header does not depend on
  // the user manager.
  if (given) return *given;
  std::optional<Coach> coach;
  // Checks that a user manager is provided before selecting from it; without one the default
  // portrait is used.
  if (context.maybeRead<UserManager>() != nullptr) {
    coach = context.select<UserManager>([](UserManager& m) -> std::optional<Coach> {
      if (const auto& profile = m.userProfile()) return profile->coach();
      return std::nullopt;
    });
  }
  return coach ? picture(*coach) : CustomImages::coachDasko();
}

tk::WidgetPtr GradientClassicViewHeader::build(tk::BuildContext& context) const {
  const auto& o = _options;
  tk::WidgetPtr front = o.headerChild ? o.headerChild : tk::WidgetPtr(tk::Image::asset(o.image));
  // Later children are painted over earlier ones: band, coach, front picture. Clipping is off
  // because the coach is moved 5 below the band's edge and would otherwise be cut there.
  return tk::Stack(
      {.alignment = tk::Alignment::bottomCenter(), .clip = tk::ClipBehavior::none},
      {
          tk::Box({.width = tk::kInfinity,
                   .height = kBandHeight,
                   .image = tk::DecorationImage{.asset = CustomImages::patternGradient(), .fit = tk::BoxFit::cover}}),
          tk::Transform::translate(
              {0, kCoachDrop},
              tk::Image::asset(coachPictureFor(context, o.coachPicture),
                               {.width = o.coachWidth, .height = o.coachHeight})),
          tk::Transform::translate({0, o.imageOffset}, std::move(front)),
      });
}

}  // namespace quorvel
