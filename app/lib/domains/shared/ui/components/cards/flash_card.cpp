/*
 * Paints one face as a stack of layers, from back to front: the grid picture, the scrollable text,
 * the type label and the answer hint. Face and size decide which layers exist: an answer face has
 * only its text, a small question face has no hint. The inactive state hides the text and label
 * but leaves the background and hint in place.
 */
#include "app/lib/domains/shared/ui/components/cards/flash_card.hpp"

#include "app/lib/domains/shared/ui/components/cards/flash_card_scrollable_content.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace quorvel {

// The view is a local copy, so shortening it leaves the caller's text alone. An empty text fails
// the test and comes back empty.
std::string FlashCard::withoutFinalFullStop(std::string_view text) {
  if (text.ends_with('.')) text.remove_suffix(1);
  return std::string(text);
}

std::string_view FlashCard::typeLabelKey(MemoCardType type) {
  switch (type) {
    case MemoCardType::concept_: return "sheet_memo_cards_type_concept";
    case MemoCardType::date: return "sheet_memo_cards_type_date";
    case MemoCardType::definition: return "sheet_memo_cards_type_definition";
    case MemoCardType::translation: return "sheet_memo_cards_type_translation";
    case MemoCardType::formula: return "sheet_memo_cards_type_formula";
  }
  // Reached only by a value outside the enumerators. The switch has no default, which lets a
  // compiler warn when a new type lacks its case.
  return "sheet_memo_cards_type_concept";
}

tk::WidgetPtr FlashCard::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const bool large = o.type == FlashCardType::large;
  const bool front = !o.isBack;
  const double radius = large ? 24 : 16;
  const tk::TextStyle style = FlashCardTypeExtension::contentTextStyle(o.type, context);

  tk::WidgetList layers;
  if (front) {
    // The same picture serves both themes; in the dark one it is faded to 0.22 so that it does not
    // overpower the text.
    const bool dark = tk::Theme::of(context).brightness == tk::Brightness::dark;
    layers.push_back(tk::Positioned::fill(tk::IgnorePointer(tk::Image::asset(
        FlashCardTypeExtension::gridImage(o.type), {.fit = tk::BoxFit::cover, .opacity = dark ? 0.22 : 1.0}))));
  }
  // The question face of a large card leaves room for the answer hint.
  const tk::EdgeInsets insets = front && large ? tk::EdgeInsets{16, 16, 22, 68} : tk::EdgeInsets::all(16);
  // Formulas get the same style as the words around them, so they match in size and colour. Insets
  // go to the content instead of around it, so the scrollable layer itself still covers the whole
  // face.
  layers.push_back(tk::Positioned::fill(
      FlashCardScrollableContent({.text = withoutFinalFullStop(front ? o.memoCard.question() : o.memoCard.answer()),
                                  .textStyle = style,
                                  .mathStyle = style,
                                  .alignment = MarkdownLatexAlignment::center,
                                  .isActive = o.isActive,
                                  .insets = insets})));
  // The card's type is optional, and a card without one gets no label.
  if (front && o.memoCard.type()) {
    const double inset = large ? 16 : 12;
    tk::WidgetPtr label = tk::Box(
        {.padding = tk::EdgeInsets::symmetric(10, 6),
         .color = CustomTokens::layoutSurfaceMedium(context),
         .borderRadius = tk::BorderRadius::circular(6)},
        tk::Text(tk::tr(context, typeLabelKey(*o.memoCard.type())),
                 CustomTextStyles::body({.color = CustomTokens::textLow(context), .fontSize = BodyFontSizeHelper::XS_bold})));
    // Inactive cards keep the label as a fully transparent layer, so the stack holds the same
    // layers in both states.
    layers.push_back(tk::Positioned({.left = inset, .top = inset}, tk::Opacity(o.isActive ? 1 : 0, std::move(label))));
  }
  if (front && large) {
    tk::WidgetPtr hint = tk::Box(
        {.padding = tk::EdgeInsets::symmetric(12, 8),
         .color = CustomTokens::layoutNormal(context),
         .border = tk::Border::all(CustomTokens::borderLow(context), 1),
         .borderRadius = tk::BorderRadius::circular(100)},
        tk::Text(tk::tr(context, "sheet_memo_cards_session_view_display_answer"),
                 CustomTextStyles::body({.color = CustomTokens::textLow(context), .fontSize = BodyFontSizeHelper::S_semi_bold}),
                 {.textAlign = tk::TextAlign::center}));
    // Spanning left to right lets Center place the hint in the middle. It sits 20 above the
    // bottom, within the 68 that the text's insets keep free, and has no tap handler of its own.
    layers.push_back(tk::Positioned({.left = 0.0, .right = 0.0, .bottom = 20.0}, tk::Center(std::move(hint))));
  }

  // A large card takes all the height it is offered, so its parent must bound that height; a small
  // one is fixed at 180. The clip is needed because the filling layers have square corners that
  // would otherwise show outside the rounded border.
  return tk::Box(
      {.width = tk::kInfinity,
       .height = large ? tk::kInfinity : kSmallHeight,
       .color = front ? FlashCardTypeLayoutExtension::largeSessionFrontFill(o.type, context)
                      : CustomTokens::layoutSurfaceMedium(context),
       .border = tk::Border::all(CustomTokens::borderWhite(context), kBorderWidth),
       .borderRadius = tk::BorderRadius::circular(radius),
       .shadows = {tk::BoxShadow{.color = tk::colors::black.withAlpha(0x52), .offset = {0, 1}, .blurRadius = 2}},
       .clip = tk::ClipBehavior::antiAlias},
      tk::Stack({.fit = tk::StackFit::expand}, std::move(layers)));
}

}  // namespace quorvel
