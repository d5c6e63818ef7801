/*
 * Draws the heading as a single translated text in the theme's colours, keeping no state.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_title_edition/sheet_title_edition_heading.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

// The translation and colour are looked up through the context at build time, so a rebuild picks
// up the language and theme then in force.
tk::WidgetPtr SheetTitleEditionHeading::build(tk::BuildContext& context) const {
  return tk::Text(tk::tr(context, kTextKey), CustomTextStyles::title({.color = CustomTokens::textNormal(context),
                                                                      .fontSize = TitleFontSizeHelper::level1_bold,
                                                                      .lineHeight = 1.2}));
}

}  // namespace quorvel
