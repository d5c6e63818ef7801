/*
 * Turns the options and the button type into colours, a box and its content, then adds the press
 * scaling and the tap handling. Colours given by the screen win over those of the type. Loading
 * swaps the label row for a spinner, and the expanded and narrow forms differ in how they get
 * their width. Taps end in pressThen, unless the button is disabled or loading.
 */
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"

#include <optional>

#include "app/lib/domains/shared/ui/components/buttons/detail/button_press_feedback.hpp"
#include "app/lib/domains/shared/ui/components/buttons/detail/button_spinner.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

// The press animation lives in the base class: build applies its scale(), and onTap passes the
// callback through its pressThen().
class ClassicButtonState final : public PressFeedbackState<ClassicButton> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    const tk::Color typeText = ClassicButtonTypeExtension::textColor(o.type, context);
    // Only the type's own colours are dimmed; a colour the screen gives stays as given.
    const tk::Color typeFill = ClassicButtonTypeExtension::bgColor(o.type, context);
    // A given backgroundColor wins even when the button is disabled, so the button then shows its
    // disabled state through the label alone, if textColor is not given too.
    const tk::Color fill =
        o.backgroundColor.value_or(o.isEnabled ? typeFill : typeFill.withOpacity(ClassicButton::kDisabledFillOpacity));
    const tk::Color border = o.borderColor.value_or(ClassicButtonTypeExtension::borderColor(o.type, context));
    const tk::Color label =
        o.textColor.value_or(o.isEnabled ? typeText : typeText.withOpacity(ClassicButton::kDisabledTextOpacity));
    // The spinner and the trailing icon never take the dimmed colour.
    const tk::Color undimmed = o.textColor.value_or(typeText);

    // The box height comes from the options, so swapping the row for the spinner does not change
    // it.
    tk::WidgetPtr content = o.isLoading ? filledButtonSpinner(undimmed) : row(context, label, undimmed);
    tk::BoxOptions box{
        .height = o.height,
        .color = fill,
        .border = tk::Border::all(border, o.borderWidth),
        .borderRadius = tk::BorderRadius::circular(ClassicButton::kRadius),
    };
    // The border is drawn inside the box, so the content starts at its inner edge.
    tk::WidgetPtr button;
    // The expanded form fills the width up to kMaxWidth and centres its content; horizontalPadding
    // plays no part in it.
    if (o.isExpanded) {
      box.width = tk::kInfinity;
      box.padding = tk::EdgeInsets::all(o.borderWidth);
      box.alignment = tk::Alignment::center();
      button = tk::ConstrainedBox({.maxWidth = ClassicButton::kMaxWidth}, tk::Box(box, std::move(content)));
    } else {
      // A horizontalPadding of 16 with a border of 1 insets the content by 17 at the sides and 1
      // above and below.
      box.padding = tk::EdgeInsets::symmetric(o.horizontalPadding + o.borderWidth, o.borderWidth);
      button = tk::Box(box, std::move(content));
    }
    // The detector sits outside the scaling, so the area that takes taps keeps its full size while
    // the button is drawn smaller or larger.
    button = tk::GestureDetector({.onTap = [this] { onTap(); }, .behavior = tk::HitTestBehavior::opaque},
                                 tk::Transform::scale(scale(), std::move(button)));
    // In a parent wider than kMaxWidth the Align centres the capped button, and heightFactor 1.0
    // keeps it as tall as the button instead of filling the height.
    if (!o.isExpanded) return button;
    return tk::Align({.alignment = tk::Alignment::center(), .heightFactor = 1.0}, std::move(button));
  }

 private:
  // Takes two colours because a disabled button dims its label but not its trailing icon;
  // trailingIconColor, when given, overrides the second. The leading widget is placed as it comes,
  // with no tint or dimming.
  tk::WidgetPtr row(tk::BuildContext& context, tk::Color label, tk::Color icon) const {
    const auto& o = widget().options();
    tk::WidgetList children;
    if (o.leading) {
      children.push_back(o.leading);
      children.push_back(tk::SizedBox({.width = 8}));
    }
    tk::TextStyle style = CustomTextStyles::body().copyWith(
        {.fontSize = o.fontSize, .fontWeight = tk::FontWeight::w700, .color = label, .height = o.lineHeight});
    // The text option is a translation key, looked up on each build.
    tk::WidgetPtr text = tk::Text(tk::tr(context, o.text), std::move(style));
    // A full-width button wraps a long label; a narrow one is as wide as its label.
    children.push_back(o.isExpanded ? tk::WidgetPtr(tk::Flexible({}, std::move(text))) : std::move(text));
    if (o.trailingIcon) {
      children.push_back(tk::SizedBox({.width = 8}));
      children.push_back(tk::SvgPicture::asset(
          *o.trailingIcon,
          {.width = o.trailingIconSize, .height = o.trailingIconSize, .color = o.trailingIconColor.value_or(icon)}));
    }
    return tk::Row({.mainAxisSize = tk::MainAxisSize::min}, std::move(children));
  }

  void onTap() {
    const auto& o = widget().options();
    // A disabled or loading button still takes the tap, so nothing behind it gets one.
    if (!o.isEnabled || o.isLoading) return;
    pressThen(o.onPressed);
  }
};

}  // namespace

std::shared_ptr<tk::StateBase> ClassicButton::createState() const { return std::make_shared<ClassicButtonState>(); }

}  // namespace quorvel
