/*
 * Draws the call to action over a pattern image and runs its press animation. The base state calls
 * for a rebuild whenever the animation moves, and each build reads the current `scale()` and
 * options afresh. A tap goes through `onTap`, which drops it while loading and otherwise hands the
 * action to `pressThen`.
 */
#include "app/lib/domains/shared/ui/components/buttons/gradient_button.hpp"

#include <optional>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/detail/button_press_feedback.hpp"
#include "app/lib/domains/shared/ui/components/buttons/detail/button_spinner.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

class GradientButtonState final : public PressFeedbackState<GradientButton> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    // One colour serves both the label and the spinner, so they match within each type.
    const tk::Color label = o.type == GradientButtonType::primary ? CustomTokens::layoutSurfaceLowUnaffected(context)
                                                                    : CustomTokens::textNormal(context);
    tk::WidgetPtr content;
    if (o.isLoading) {
      content = filledButtonSpinner(label);
    } else {
      // The soft shadow keeps the label readable over the pattern.
      tk::TextStyle style = CustomTextStyles::title().copyWith({
          .fontSize = 16,
          .fontWeight = tk::FontWeight::w700,
          .color = label,
          .shadows = std::vector<tk::Shadow>{{tk::colors::black.withOpacity(0.21), {0, 4}, 12}},
      });
      content = tk::Text(tk::tr(context, o.text), std::move(style), {.textAlign = tk::TextAlign::center});
    }
    // The infinite width asks for all the room there is; the constraint applied below caps it at
    // `kMaxWidth`. The height is fixed, so swapping label and spinner does not resize the button.
    tk::WidgetPtr box = tk::Box(
        {
            .width = tk::kInfinity,
            .height = GradientButton::kHeight,
            .image = tk::DecorationImage{.asset = CustomImages::patternGradient(),
                                         .fit = tk::BoxFit::cover,
                                         .alignment = tk::Alignment::bottomCenter()},
            .border = tk::Border::all(CustomTokens::borderMedium(context).withOpacity(0.08), 2),
            .borderRadius = tk::BorderRadius::circular(GradientButton::kRadius),
            .shadows = {tk::BoxShadow{.color = tk::Color(0x29000000), .offset = {0, 4}, .blurRadius = 25}},
            .alignment = tk::Alignment::center(),
        },
        std::move(content));
    // In a parent 800 wide the button is 642 wide with 79 free on each side; in one 390 wide it
    // fills the width. The detector sits outside the scale, so the tap area keeps its size while
    // the drawing shrinks.
    return tk::Align(
        {.alignment = tk::Alignment::center(), .heightFactor = 1.0},
        tk::GestureDetector({.onTap = [this] { onTap(); }, .behavior = tk::HitTestBehavior::opaque},
                            tk::Transform::scale(scale(),
                                                 tk::ConstrainedBox({.maxWidth = GradientButton::kMaxWidth}, box))));
  }

 private:
  // Options are read at the moment of the tap, so a button that has just begun loading already
  // refuses it. An empty `onPressed` still gets the press feedback.
  void onTap() {
    const auto& o = widget().options();
    if (o.isLoading) return;  // still taken, so nothing behind gets it
    pressThen(o.onPressed);
  }
};

}  // namespace

std::shared_ptr<tk::StateBase> GradientButton::createState() const { return std::make_shared<GradientButtonState>(); }

}  // namespace quorvel
