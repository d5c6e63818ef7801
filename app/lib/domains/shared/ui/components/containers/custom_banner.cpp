/*
 * Runs a message card through one cycle: an animation brings it in when the state is created, and
 * a timer or a tap plays it backwards. Both ways out go through `hide()`, which cancels the timer
 * and starts the reverse run at most once. The controller's value drives the opacity, the vertical
 * shift and whether the card takes taps. Removing the banner from the tree afterwards is left to
 * whoever showed it.
 */
#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"

#include <memory>

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/ui/animation/animation_controller.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

class CustomBannerState final : public tk::State<CustomBanner> {
 protected:
  void initState() override {
    _controller = std::make_unique<tk::AnimationController>(
        *this, tk::AnimationControllerOptions{.duration = CustomBanner::kAnimationDuration});
    _controller->forward();
    // The delay starts together with the entrance, so the card rests in place for about 1.7 s and
    // is out of sight at about 2.3 s.
    _hide = tk::Timer::once(CustomBanner::kVisibleDuration, [this] { hide(); });
  }

  void dispose() override {
    // The timer goes first, so that its callback can't reach a disposed controller.
    _hide.cancel();
    _controller->dispose();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    const double topInset = tk::MediaQuery::paddingOf(context).top;
    const tk::WidgetPtr pill = tk::Box(
        {
            .width = CustomBanner::kPillWidth,
            .height = CustomBanner::kPillHeight,
            .color = BannerTypeExtension::getColor(o.type, context),
            .borderRadius = tk::BorderRadius::circular(32),
            .alignment = tk::Alignment::center(),
        },
        tk::SvgPicture::asset(BannerTypeExtension::icon(o.type),
                              {.color = BannerTypeExtension::iconColor(o.type, context)}));
    tk::TextStyle style = CustomTextStyles::body(
        {.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::M_bold, .lineHeight = 1.3});
    // The top inset is added to the padding rather than put around the card, so the white fill
    // reaches behind the status bar while the content stays below it. An inset of 47 gives a top
    // padding of 63.
    const tk::WidgetPtr card = tk::Box(
        {
            .padding = tk::EdgeInsets{24, 16 + topInset, 24, 16},
            .color = CustomTokens::layoutSurfaceWhite(context),
            .borderRadius = tk::BorderRadius::vertical({}, tk::Radius::circular(24)),
            .shadows = {tk::BoxShadow{.color = CustomTokens::shadowSmooth(context), .offset = {0, 16}, .blurRadius = 32}},
        },
        tk::Row({.mainAxisSize = tk::MainAxisSize::min, .spacing = 16},
                {pill, tk::Flexible({}, tk::Text(o.text, std::move(style)))}));
    // Built outside the animation's builder and captured by it, so a frame only rebuilds the
    // wrappers around the card.
    const tk::WidgetPtr tappable =
        tk::GestureDetector({.onTap = [this] { hide(); }, .behavior = tk::HitTestBehavior::opaque}, card);
    // Rebuilt at each frame of the run: one banner height above its place at 0, in place at 1.
    const auto* controller = _controller.get();
    const tk::WidgetPtr moving = tk::ListenableBuilder(*controller, [controller, tappable](tk::BuildContext&) {
      const double t = controller->value();
      // The shift is a fraction of the card's own height: at t = 0.25 the card is 25% opaque and
      // sits 75% of its height above its place. At 0 it ignores pointers, so an invisible banner
      // doesn't swallow taps.
      return tk::WidgetPtr(
          tk::Opacity(t, tk::FractionalTranslation({0, t - 1}, tk::IgnorePointer(t <= 0, tappable))));
    });
    return tk::Stack({.clip = tk::ClipBehavior::none},
                     {tk::Positioned({.left = 0, .top = 0, .right = 0}, moving)});
  }

 private:
  // Can be called repeatedly: a banner already on its way out, or gone, is left alone. A tap
  // during the entrance reverses from the point reached so far.
  void hide() {
    _hide.cancel();
    if (mounted() && _controller->status() != tk::AnimationStatus::reverse &&
        _controller->status() != tk::AnimationStatus::dismissed) {
      _controller->reverse();
    }
  }

  std::unique_ptr<tk::AnimationController> _controller;
  tk::Timer _hide;
};

}  // namespace

std::shared_ptr<tk::StateBase> CustomBanner::createState() const { return std::make_shared<CustomBannerState>(); }

}  // namespace quorvel
