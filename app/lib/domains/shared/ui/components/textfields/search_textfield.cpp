/*
 * Builds a one-line, pill-shaped text field with a search icon in front, coloured from the theme.
 * It is stateless and passes neither a controller nor a focus node to the field, so the caller
 * learns the text through onChanged alone and has no handle here to set or clear it.
 */
#include "app/lib/domains/shared/ui/components/textfields/search_textfield.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

namespace quorvel {

tk::WidgetPtr SearchTextfield::build(tk::BuildContext& context) const {
  // Shared by the typed text and the cursor, so that the two match; the hint has its own colour.
  const tk::Color ink = CustomTokens::textModerate(context);
  // The pill is the field itself, so a tap anywhere on it takes the focus.
  tk::InputDecoration decoration{
      .hintStyle = CustomTextStyles::body({.color = CustomTokens::textLow(context), .fontSize = BodyFontSizeHelper::L_medium}),
      .fillColor = CustomTokens::layoutSurfaceMedium(context),
      .contentPadding = tk::EdgeInsets::symmetric(16, 12),
      .borderRadius = tk::BorderRadius::circular(50),
      .prefix = tk::Padding(tk::EdgeInsets::only(0, 0, 8, 0),
                            tk::SvgPicture::asset(CustomImages::iconSearch(),
                                                  {.width = 20, .height = 20, .color = CustomTokens::iconNormal(context)})),
  };
  // An empty hint is left unset instead of being passed on as an empty string.
  if (!_options.hintText.empty()) decoration.hintText = _options.hintText;
  // The style uses the same font size as the hint, so the text does not change size when typing
  // replaces the hint.
  return tk::TextField({
      .textCapitalization = tk::TextCapitalization::sentences,
      .maxLines = 1,
      .onChanged = _options.onChanged,
      .style = CustomTextStyles::body({.color = ink, .fontSize = BodyFontSizeHelper::L_medium}),
      .cursorColor = ink,
      .decoration = std::move(decoration),
  });
}

}  // namespace quorvel
