/*
 * Shows a provider row whose look and tap behaviour both follow the widget's current options; the
 * state class keeps no fields of its own. Build picks a spinner or the logo with its label, and
 * the tap handler checks availability, then loading, before it passes the tap on.
 */
#include "app/lib/domains/shared/ui/components/buttons/auth_button.hpp"

#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

class AuthButtonState final : public tk::State<AuthButton> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    const tk::Color moderate = CustomTokens::textModerate(context);
    tk::WidgetPtr content;
    // The spinner replaces the dimmed row as a whole, so it keeps full opacity even for an
    // unavailable provider. The padding of 2 leaves it 20 of the 24 square.
    if (o.isLoading) {
      content = tk::Box({.width = 24, .height = 24, .padding = tk::EdgeInsets::all(2)},
                        tk::CircularProgressIndicator({.strokeWidth = 3, .color = moderate}));
    } else {
      // With no colour set in the options, the logo keeps the colours of its asset.
      tk::SvgOptions logo;
      if (o.tintIcon) logo.color = moderate;
      content = tk::Opacity(
          o.isAvailable ? 1.0 : AuthButton::kUnavailableOpacity,
          tk::Row({.mainAxisSize = tk::MainAxisSize::min},
                  {tk::SvgPicture::asset(o.icon, logo), tk::SizedBox({.width = 8}),
                   tk::Flexible({}, tk::Text(o.text, CustomTextStyles::body({.color = moderate,
                                                                             .fontSize = BodyFontSizeHelper::L_bold,
                                                                             .lineHeight = 1.3})))}));
    }
    // The handler captures `this` and not the options, so a tap reads those of the newest widget.
    // The height of 56 is a minimum, which lets a label that wraps make the row taller.
    return tk::GestureDetector(
        {.onTap = [this] { onTap(); }, .behavior = tk::HitTestBehavior::opaque},
        tk::Box({.width = tk::kInfinity,
                 .constraints = {.minHeight = 56},
                 .padding = tk::EdgeInsets::symmetric(0, 16),
                 .color = CustomTokens::layoutDeep(context),
                 .borderRadius = tk::BorderRadius::circular(24),
                 .alignment = tk::Alignment::center()},
                std::move(content)));
  }

 private:
  // The order of the checks matters: a provider that is both unavailable and loading shows the
  // banner. The haptic plays just for a tap that gets past both checks.
  void onTap() {
    const auto& o = widget().options();
    // The banner wins over the spinner: an unavailable provider always says why.
    if (!o.isAvailable) {
      BannerManager::show(context(), tk::tr(context(), "signup_unavailable_alert"), BannerType::info);
      return;
    }
    if (o.isLoading) return;
    tk::HapticFeedback::mediumImpact();
    if (o.onTap) o.onTap();
  }
};

}  // namespace

std::shared_ptr<tk::StateBase> AuthButton::createState() const { return std::make_shared<AuthButtonState>(); }

}  // namespace quorvel
