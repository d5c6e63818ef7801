/*
 * Builds a column of rows from the options and keeps the selected values in its state. A row's
 * look is worked out from that selection at build time, and the animated frame moves to it. A tap
 * goes from the row's detector to tap(), which changes the selection and hands it to onSelect; the
 * change is seen at the next build. The selection is matched by value while taps carry an index,
 * so two options with the same value would be selected together.
 */
#include "app/lib/domains/shared/ui/components/options_selector/options_selector.hpp"

#include <algorithm>
#include <memory>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/blocks/tag.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/animated_option_frame.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

class OptionsSelectorState final : public tk::State<OptionsSelector> {
 protected:
  // Read once: a later rebuild with another initial selection leaves the user's choice alone.
  void initState() override { _selected = widget().options().initialSelection; }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    tk::WidgetList rows;
    for (std::size_t i = 0; i < o.options.size(); ++i) {
      rows.push_back(row(context, o.options[i], static_cast<int>(i)));
      // The gap also follows the last row, so the column ends with one spacing: three rows have
      // three gaps.
      rows.push_back(tk::SizedBox({.height = o.spacing}));
    }
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                      std::move(rows));
  }

 private:
  bool isSelected(const std::string& value) const {
    return std::find(_selected.begin(), _selected.end(), value) != _selected.end();
  }

  tk::WidgetPtr row(tk::BuildContext& context, const Option& option, int index) {
    const auto& o = widget().options();
    const bool selected = isSelected(option.value);
    // Being disabled wins over being selected for the background, though a selected row still gets
    // its border below.
    OptionFrameLook look{.background = !option.isEnabled ? tk::colors::transparent
                                       : selected        ? o.selectedBackgroundColor
                                                         : o.backgroundColor};
    // The border is drawn outside the box, so going from width 1 to width 2 on selection does not
    // push the content.
    if (selected) {
      look.border = tk::BorderSide{o.selectedBorderColor, 2};
    } else if (o.borderColor.alpha() != 0) {
      look.border = tk::BorderSide{o.borderColor, 1};
    }

    tk::WidgetList content;
    // An empty emoji counts as none, which avoids a stray 12-wide gap before the label. An option
    // with both an emoji and an icon shows the emoji first.
    if (option.emoji && !option.emoji->empty()) {
      content.push_back(tk::Text(*option.emoji, tk::TextStyle{.fontSize = 20}));
      content.push_back(tk::SizedBox({.width = 12}));
    }
    if (option.iconPath) {
      content.push_back(tk::SvgPicture::asset(
          *option.iconPath, {.width = 16,
                             .height = 16,
                             .color = option.isEnabled ? CustomTokens::iconNormal(context) : CustomTokens::iconSubtle(context)}));
      content.push_back(tk::SizedBox({.width = 12}));
    }
    const tk::Color ink = option.isEnabled ? o.textColor.value_or(CustomTokens::textNormal(context))
                                           : o.disabledTextColor.value_or(CustomTokens::textLow(context));
    // The label takes the width left over, which pushes the tag and the check box to the row's
    // end.
    content.push_back(tk::Expanded(tk::Text(
        option.label,
        CustomTextStyles::body({.color = ink, .fontSize = o.isBold ? BodyFontSizeHelper::M_bold : BodyFontSizeHelper::M_regular}))));
    if (!option.isEnabled && o.disabledTagText) {
      content.push_back(tk::SizedBox({.width = 12}));
      content.push_back(Tag({.text = *o.disabledTagText,
                             .insets = tk::EdgeInsets::symmetric(12, 8),
                             .backgroundColor = CustomTokens::borderMedium(context),
                             .textColor = CustomTokens::textLow(context)}));
    }
    // In single choice just the gap is added, as the box itself is for multiple choice.
    if (o.showCheckbox) {
      content.push_back(tk::SizedBox({.width = 12}));
      if (o.isMultipleChoice) content.push_back(checkbox(context, selected));
    }

    tk::WidgetPtr frame = AnimatedOptionFrame(
        {.look = look, .borderOutside = true, .radius = 12, .padding = o.optionPadding},
        tk::Row({.mainAxisSize = tk::MainAxisSize::max}, std::move(content)));
    // A disabled row keeps the detector (so the row keeps its place in the tree) without a tap.
    tk::VoidCallback onTap;
    // The index is captured, not the option, so tap() looks the option up in the options current
    // at the time of the tap.
    if (option.isEnabled) onTap = [this, index] { tap(index); };
    return tk::GestureDetector({.onTap = std::move(onTap), .behavior = tk::HitTestBehavior::opaque}, std::move(frame));
  }

  // The box has a fixed size and outline whether selected or not, so ticking it changes the fill
  // and adds the mark without moving the row.
  tk::WidgetPtr checkbox(tk::BuildContext& context, bool selected) {
    const tk::Color ink = CustomTokens::textNormal(context);
    return tk::Box({.width = 24,
                    .height = 24,
                    .color = selected ? ink : tk::colors::transparent,
                    .border = tk::Border::all(ink, 1),
                    .borderRadius = tk::BorderRadius::circular(4),
                    .alignment = tk::Alignment::center()},
                   selected ? tk::WidgetPtr(tk::SvgPicture::asset(CustomImages::iconCheckbox(), {.width = 10})) : nullptr);
  }

  void tap(int index) {
    const auto& o = widget().options();
    // The options may have changed since the row was built, so the index is checked again before
    // use, and so is isEnabled below.
    if (index < 0 || static_cast<std::size_t>(index) >= o.options.size()) return;
    const Option& option = o.options[static_cast<std::size_t>(index)];
    if (!option.isEnabled) return;
    tk::HapticFeedback::mediumImpact();
    // Multiple choice toggles and keeps the order of picking: from {a, b}, tapping a leaves {b},
    // and tapping it again gives {b, a}.
    if (o.isMultipleChoice) {
      auto it = std::find(_selected.begin(), _selected.end(), option.value);
      if (it != _selected.end()) {
        _selected.erase(it);
      } else {
        _selected.push_back(option.value);
      }
    } else {
      // Single choice replaces the selection, so tapping the chosen row again keeps it and still
      // reports it.
      _selected = {option.value};
    }
    // No redraw of our own: the screen rebuilds the list from onSelect.
    if (o.onSelect) o.onSelect(_selected, index);
  }

  // Selected option values, in the order picked; in single choice a tap leaves exactly one.
  std::vector<std::string> _selected;
};

}  // namespace

std::shared_ptr<tk::StateBase> OptionsSelector::createState() const { return std::make_shared<OptionsSelectorState>(); }

}  // namespace quorvel
