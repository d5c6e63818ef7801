/*
 * Keeps a start look and a target look and draws the blend between them that the controller's
 * value gives. A different look arriving with a widget update starts a new run from what is on
 * screen at that moment, and controller ticks rebuild the row until it ends. The border is drawn
 * by the box itself or by a ring stacked over it.
 */
#include "app/lib/domains/shared/ui/components/options_selector/animated_option_frame.hpp"

#include <memory>

#include "toolkit/ui/animation/animation_controller.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {

namespace {

OptionFrameLook lerpOptionFrameLook(const OptionFrameLook& a, const OptionFrameLook& b, double t) {
  OptionFrameLook out{tk::Color::lerp(a.background, b.background, t), std::nullopt};
  if (a.border || b.border) {
    // A missing side fades from (or to) a transparent side of no width.
    const tk::BorderSide from = a.border.value_or(tk::BorderSide{b.border->color.withAlpha(0), 0});
    const tk::BorderSide to = b.border.value_or(tk::BorderSide{a.border->color.withAlpha(0), 0});
    // Colour and width move together: from width 1 to width 2, t = 0.25 gives 1 + (2 - 1) * 0.25 =
    // 1.25.
    out.border = tk::BorderSide{tk::Color::lerp(from.color, to.color, t), from.width + (to.width - from.width) * t};
  }
  return out;
}

class AnimatedOptionFrameState final : public tk::State<AnimatedOptionFrame> {
 protected:
  void initState() override {
    // Starting at 1, the end of a run, makes the first build show the look at once, without
    // animating.
    _controller = std::make_unique<tk::AnimationController>(
        *this, tk::AnimationControllerOptions{.duration = widget().options().duration, .value = 1});
    _from = _to = widget().options().look;
    _controller->addListener([this] {
      if (mounted()) setState();
    });
  }

  void didUpdateWidget(const AnimatedOptionFrame&) override {
    _controller->setDuration(widget().options().duration);
    // Compared with the target, not with what is on screen, so a rebuild with the same look lets a
    // run in progress go on.
    if (widget().options().look == _to) return;
    // Must come before _to changes, since current() blends the two old looks. A run cut halfway
    // between widths 1 and 2 continues from 1.5 without a jump.
    _from = current();
    _to = widget().options().look;
    _controller->forward(0.0);
  }

  void dispose() override { _controller->dispose(); }

  tk::WidgetPtr build(tk::BuildContext&) override {
    const auto& o = widget().options();
    const OptionFrameLook look = current();
    tk::BoxOptions box{.constraints = {.minHeight = o.minHeight},
                       .padding = o.padding,
                       .color = look.background,
                       .borderRadius = tk::BorderRadius::circular(o.radius),
                       .alignment = tk::Alignment::centerLeft()};
    if (!o.borderOutside) {
      if (look.border) box.border = tk::Border::all(look.border->color, look.border->width);
      return tk::Box(box, widget().child());
    }
    // Outside: a ring as wide as the border around the box, following its corners.
    // The stack stays while the border comes and goes, so the content keeps its place.
    const double w = look.border ? look.border->width : 0;
    // The ring's corners grow with the border to stay parallel to the box's: radius 12 and width 2
    // give 14.
    tk::BoxOptions ring{.borderRadius = tk::BorderRadius::circular(o.radius + w)};
    if (look.border) ring.border = tk::Border::all(look.border->color, w);
    // The ring lies past the box's edges, so the stack must not clip, and it ignores pointers so
    // that taps reach the content.
    return tk::Stack({.clip = tk::ClipBehavior::none},
                     {tk::Box(box, widget().child()),
                      tk::Positioned({.left = -w, .top = -w, .right = -w, .bottom = -w},
                                     tk::IgnorePointer(tk::Box(ring)))});
  }

 private:
  OptionFrameLook current() const {
    const double t = _controller->value();
    // A finished run returns the target itself, with no blending.
    return t >= 1.0 ? _to : lerpOptionFrameLook(_from, _to, t);
  }

  std::unique_ptr<tk::AnimationController> _controller;
  OptionFrameLook _from;
  OptionFrameLook _to;
};

}  // namespace

std::shared_ptr<tk::StateBase> AnimatedOptionFrame::createState() const {
  return std::make_shared<AnimatedOptionFrameState>();
}

}  // namespace quorvel
