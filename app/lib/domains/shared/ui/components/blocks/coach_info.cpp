/*
 * Shows a coach's portrait with a speech bubble around the caller's text. build() turns the user
 * profile into a coach, the coach into one image string, and passes that string to one of two
 * layouts: a row with the bubble on the right or a column with the bubble below. Both layouts read
 * the same options but honour different parts: the button, expansion and text alignment count only
 * in the row, markdown and the portrait gradient only in the column. In either layout the bubble
 * is a stack whose arrow hangs over the edge that faces the portrait.
 */
#include "app/lib/domains/shared/ui/components/blocks/coach_info.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/enums/coach.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/ui/components/blocks/coach_circle_picture.hpp"
#include "app/lib/domains/shared/ui/components/blocks/markdown_latex_text.hpp"
#include "app/lib/domains/shared/ui/components/buttons/small_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

tk::CrossAxisAlignment coachInfoCross(CoachInfoContentAlignment alignment) {
  switch (alignment) {
    case CoachInfoContentAlignment::start: return tk::CrossAxisAlignment::start;
    case CoachInfoContentAlignment::center: return tk::CrossAxisAlignment::center;
    case CoachInfoContentAlignment::end: return tk::CrossAxisAlignment::end;
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer. The switch
  // has no default, so a compiler can warn when an enumerator is added.
  return tk::CrossAxisAlignment::start;
}

}  // namespace

tk::WidgetPtr CoachInfo::build(tk::BuildContext& context) const {
  const auto& profile = context.watch<UserManager>().userProfile();
  // A missing profile goes on as an empty optional, which leaves the fallback to infoBubbleCoach.
  // The optional is spelled out because an integer and std::nullopt have no common type for the
  // conditional.
  const Coach coach = infoBubbleCoach(profile ? std::optional<std::int64_t>(profile->coachRef()) : std::nullopt);
  const std::string image = _options.useMulticolorPicture ? circleMulticolor(coach) : picture(coach);
  return _options.bubbleLocation == BubbleLocation::right ? buildRight(context, image) : buildBottom(context, image);
}

// Works from the inside out: texts, their column, the row that adds the button, the bubble with
// its arrow, and last the row with the portrait.
tk::WidgetPtr CoachInfo::buildRight(tk::BuildContext& context, const std::string& image) const {
  const auto& o = _options;
  const bool compact = ResponsiveUtil::isLittleHeight(context);
  // A given textSize is used as it stands, even on a low screen, with line height 1.3. Only the
  // default size reacts to the screen: XS_Medium when compact, otherwise S_medium.
  const tk::TextStyle textStyle =
      o.textSize ? CustomTextStyles::body(
                       {.color = CustomTokens::textModerate(context), .fontSize = *o.textSize, .lineHeight = 1.3})
                 : CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                           .fontSize = compact ? BodyFontSizeHelper::XS_Medium : BodyFontSizeHelper::S_medium});
  tk::WidgetList texts;
  // The main text may shrink in steps of 1 down to 8 to stay within two lines; the secondary text
  // below has the same line limit but a fixed size.
  texts.push_back(tk::Text(o.text, textStyle,
                           {.textAlign = o.textAlign,
                            .maxLines = 2,
                            .autoShrink = tk::AutoShrink{.minFontSize = 8, .stepGranularity = 1}}));
  if (o.secondaryText) {
    texts.push_back(tk::SizedBox({.height = 4}));
    texts.push_back(tk::Text(*o.secondaryText,
                             CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                                     .fontSize = BodyFontSizeHelper::S_semi_bold,
                                                     .lineHeight = 1.3}),
                             {.textAlign = o.textAlign, .maxLines = 2}));
  }
  tk::WidgetPtr column = tk::Column(
      {.crossAxisAlignment = coachInfoCross(o.contentAlignment), .mainAxisSize = tk::MainAxisSize::min}, std::move(texts));
  tk::WidgetList inBubble;
  // Expanded makes the texts take all the width the button leaves, which pushes the button to the
  // bubble's far end; Flexible lets them stay as narrow as their content.
  inBubble.push_back(o.isExpanded ? tk::WidgetPtr(tk::Expanded(std::move(column)))
                                  : tk::WidgetPtr(tk::Flexible({}, std::move(column))));
  // A label without an action would be a dead button.
  if (o.buttonText && o.onButtonTap) {
    inBubble.push_back(tk::SizedBox({.width = 8}));
    inBubble.push_back(SmallButton({.text = *o.buttonText,
                                    .iconColor = tk::colors::black,
                                    .backgroundColor = o.buttonColor,
                                    .borderColor = o.buttonBorderColor,
                                    .textStyle = o.buttonTextStyle,
                                    .onTap = o.onButtonTap}));
  }
  // One colour fills both the box and the arrow, so the two read as a single shape.
  const tk::Color white = CustomTokens::layoutSurfaceWhite(context);
  // Clipping is off because the arrow starts 15 left of the box and would be cut away. The gap to
  // the portrait is 10, so the arrow's left edge lies 5 beyond the gap on the portrait's side.
  tk::WidgetPtr bubble = tk::Stack(
      {.clip = tk::ClipBehavior::none},
      {tk::Box({.padding = tk::EdgeInsets::all(16),
                .color = white,
                .borderRadius = tk::BorderRadius::circular(16),
                .shadows = {tk::BoxShadow{.color = CustomTokens::shadowSmooth(context), .offset = {0, 8}, .blurRadius = 12}}},
               tk::Row({.mainAxisSize = o.isExpanded ? tk::MainAxisSize::max : tk::MainAxisSize::min}, std::move(inBubble))),
       tk::Positioned({.left = -15.0, .top = 20.0},
                      tk::SvgPicture::asset(CustomImages::iconPolygonLeft(), {.color = white}))});
  // isExpanded has to act at each level: this outer Expanded gives the bubble the remaining width,
  // and the inner row fills it with MainAxisSize::max. Otherwise portrait and bubble stay compact
  // and are centred together.
  return tk::Row({.mainAxisAlignment = o.isExpanded ? tk::MainAxisAlignment::start : tk::MainAxisAlignment::center},
                 {CoachCirclePicture({.image = image,
                                      .size = o.pictureSize,
                                      .backgroundColor = o.pictureColor,
                                      .ringWidth = kRingWidth}),
                  tk::SizedBox({.width = 10}),
                  o.isExpanded ? tk::WidgetPtr(tk::Expanded(std::move(bubble)))
                               : tk::WidgetPtr(tk::Flexible({}, std::move(bubble)))});
}

tk::WidgetPtr CoachInfo::buildBottom(tk::BuildContext& context, const std::string& image) const {
  const auto& o = _options;
  const bool compact = ResponsiveUtil::isLittleHeight(context);
  const BodyFontSizeHelper size = o.textSize.value_or(BodyFontSizeHelper::M_bold);
  // M_regular is more than a size here: it also selects start alignment, for plain and markdown
  // text alike. Every other size, the M_bold default included, is centred.
  const bool regular = size == BodyFontSizeHelper::M_regular;
  tk::TextStyle mainStyle;
  // Secondary text is tested first because it turns the main text into a title, whose size then
  // ignores textSize. The alignment still follows textSize: M_regular with a secondary text gives
  // a title aligned to the start.
  if (o.secondaryText) {
    mainStyle = CustomTextStyles::title(
        {.color = CustomTokens::layoutSurfaceInvert(context),
         .fontSize = compact ? TitleFontSizeHelper::level4_bold : TitleFontSizeHelper::level3_extrabold});
  } else if (regular) {
    mainStyle = CustomTextStyles::body(
        {.color = CustomTokens::layoutSurfaceInvert(context), .fontSize = size, .lineHeight = 1.4});
  } else {
    mainStyle = CustomTextStyles::body({.color = CustomTokens::textModerate(context), .fontSize = size});
  }
  tk::WidgetPtr main =
      o.isMarkdown
          ? tk::WidgetPtr(MarkdownLatexText({.data = o.text,
                                             .alignment = regular ? MarkdownLatexAlignment::start
                                                                  : MarkdownLatexAlignment::center,
                                             .mathStyle = mainStyle,
                                             .textStyle = mainStyle}))
          : tk::WidgetPtr(tk::Text(o.text, mainStyle, {.textAlign = regular ? tk::TextAlign::start : tk::TextAlign::center}));
  tk::WidgetList column;
  // A start-aligned text keeps to the bubble's start edge.
  column.push_back(regular ? tk::WidgetPtr(tk::Align({.alignment = tk::Alignment::centerLeft()}, std::move(main)))
                           : std::move(main));
  if (o.secondaryText) {
    column.push_back(tk::SizedBox({.height = 8}));
    column.push_back(tk::Padding(
        tk::EdgeInsets::symmetric(4, 0),
        tk::Text(*o.secondaryText,
                 CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                         .fontSize = compact ? BodyFontSizeHelper::S_medium : BodyFontSizeHelper::M_regular}),
                 {.textAlign = tk::TextAlign::center,
                  .maxLines = 2,
                  .autoShrink = tk::AutoShrink{.minFontSize = 12, .stepGranularity = 1}})));
  }
  const tk::Color white = CustomTokens::layoutSurfaceWhite(context);
  // The arrow is 16 high and sits at top -16, so it exactly fills the gap of 16 under the portrait
  // and its base meets the bubble's edge; change these numbers together. Left and right of 0
  // stretch its slot over the whole bubble so that Center finds the middle. Clipping stays off
  // since the arrow lies outside the box.
  tk::WidgetPtr bubble = tk::Stack(
      {.clip = tk::ClipBehavior::none},
      {tk::Box({.width = tk::kInfinity,
                .padding = tk::EdgeInsets::all(o.secondaryText ? 32 : 16),
                .color = white,
                .borderRadius = tk::BorderRadius::circular(16),
                .shadows = {tk::BoxShadow{.color = tk::colors::black.withAlpha(0x52), .offset = {0, 8}, .blurRadius = 12}}},
               tk::Column({.mainAxisSize = tk::MainAxisSize::min}, std::move(column))),
       tk::Positioned({.left = 0.0, .top = -16.0, .right = 0.0},
                      tk::Center(tk::SvgPicture::asset(CustomImages::iconPolygonUp(),
                                                       {.width = 24, .height = 16, .color = white})))});
  // The gap leaves room for the arrow between the portrait and the bubble.
  return tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                    {CoachCirclePicture({.image = image,
                                         .size = o.pictureSize,
                                         .backgroundColor = o.pictureColor,
                                         .gradient = o.pictureGradient,
                                         .ringWidth = kRingWidth}),
                     tk::SizedBox({.height = 16}), std::move(bubble)});
}

}  // namespace quorvel
