/*
 * Turns the sheets manager's current pack into a tappable card, with title, description and a
 * button-like pill beside a folder picture. The pack decides whether there is a card at all, and
 * its texts fill it. The tap is handled once, around the whole card, and goes straight to the
 * owner's callback.
 */
#include "app/lib/domains/shared/ui/components/cards/sheet_event_card.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr SheetEventCard::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // The manager is watched before the early return below. An empty card is therefore subscribed as
  // well and can appear once a pack arrives. The pack is held in a local, so the check and the
  // three texts use the same value.
  const auto pack = context.watch<ReviewSheetsManager>().currentPack();
  if (!pack) return tk::SizedBox::shrink();
  const tk::Color onCard = CustomTokens::layoutOverlay(context);
  // The pill has no tap handler of its own; a tap on it counts as a tap on the card.
  tk::WidgetPtr pill = tk::Box(
      {.padding = tk::EdgeInsets::symmetric(16, 12),
       .color = CustomTokens::layoutNormal(context),
       .borderRadius = tk::BorderRadius::circular(24)},
      tk::Text(pack->btnText(),
               CustomTextStyles::body({.color = CustomTokens::textLow(context), .fontSize = BodyFontSizeHelper::M_bold})));
  tk::WidgetPtr texts = tk::Column(
      {.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
      {tk::Text(pack->title(),
                CustomTextStyles::title({.color = onCard, .fontSize = TitleFontSizeHelper::level3_extrabold})),
       tk::SizedBox({.height = 4}),
       tk::Text(pack->description(), CustomTextStyles::body({.color = onCard, .fontSize = BodyFontSizeHelper::S_medium})),
       tk::SizedBox({.height = 24}), std::move(pill)});
  // The picture keeps its fixed 98 x 120, and the texts get the rest of the width after a gap of
  // 8.
  return tk::GestureDetector(
      {.onTap = o.onTap, .behavior = tk::HitTestBehavior::opaque},
      tk::Box({.width = tk::kInfinity,
               .padding = o.insets,
               .color = CustomTokens::layoutSurfaceInvert(context),
               .borderRadius = tk::BorderRadius::circular(16)},
              tk::Row({}, {tk::Expanded(std::move(texts)), tk::SizedBox({.width = 8}),
                           tk::Image::asset(CustomImages::folders(),
                                            {.width = 98, .height = 120, .fit = tk::BoxFit::cover})})));
}

}  // namespace quorvel
