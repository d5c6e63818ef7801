/*
 * Lays out a mark and a text side by side, with an optional close icon over the text's top right
 * corner. Whether a close callback was given decides both the icon and the room kept for it, so
 * the two always go together.
 */
#include "app/lib/domains/shared/ui/components/cards/alert_card.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr AlertCard::build(tk::BuildContext&) const {
  const auto& o = _options;
  const bool closable = static_cast<bool>(o.onClose);
  tk::WidgetList textArea;
  // The 24 on the right is the icon's 16 plus a gap of 8; without a close icon the text gets the
  // full width.
  textArea.push_back(tk::Padding(
      tk::EdgeInsets::only(0, 0, closable ? 24 : 0, 0),
      tk::Text(o.text, CustomTextStyles::body({.color = tk::colors::black, .fontSize = BodyFontSizeHelper::S_semi_bold}),
               {.autoShrink = tk::AutoShrink{.minFontSize = 12, .stepGranularity = 1}})));
  // Added after the text, so the icon lies above it in the stack and gets the tap first.
  if (closable) {
    textArea.push_back(tk::Positioned(
        {.top = 0.0, .right = 0.0},
        tk::GestureDetector({.onTap = o.onClose, .behavior = tk::HitTestBehavior::opaque},
                            tk::SvgPicture::asset(CustomImages::iconClose(), {.width = 16, .height = 16}))));
  }
  // A radius of 12 on a 24 square makes the mark a circle. Expanded gives the stack a definite
  // width, which the text wraps in and the icon's right edge is measured from.
  return tk::Box(
      {.padding = tk::EdgeInsets::all(16), .color = tk::Color(kBackground), .borderRadius = tk::BorderRadius::circular(12)},
      tk::Row({},
              {tk::Box({.width = 24,
                        .height = 24,
                        .color = tk::Color(kMark),
                        .borderRadius = tk::BorderRadius::circular(12),
                        .alignment = tk::Alignment::center()},
                       tk::SvgPicture::asset(CustomImages::iconInfo(),
                                             {.width = 16, .height = 16, .color = tk::colors::white})),
               tk::SizedBox({.width = 12}),
               tk::Expanded(tk::Stack({.clip = tk::ClipBehavior::none}, std::move(textArea)))}));
}

}  // namespace quorvel
