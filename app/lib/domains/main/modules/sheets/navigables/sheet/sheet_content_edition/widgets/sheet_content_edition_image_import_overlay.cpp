/*
 * Dims the whole editor and centres a loading card on it, an image placeholder above a translated
 * line of text. It keeps no state and has no way to close itself, so it stays for as long as its
 * parent builds it.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_image_import_overlay.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_loading_placeholder.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

// The absorber wraps the dimmed box as well as the card, so a touch anywhere on the overlay stops
// here. The placeholder keeps a 4:3 shape, 220 wide by 165 high, and the padding of 20 on both
// sides makes the card at least 260 wide.
tk::WidgetPtr SheetContentEditionImageImportOverlay::build(tk::BuildContext& context) const {
  return tk::AbsorbPointer(true, tk::Box(
      {.color = CustomTokens::layoutDeep(context).withOpacity(0.72)},
      tk::Center(tk::Box(
          {.padding = tk::EdgeInsets::all(20),
           .color = CustomTokens::layoutSurfaceWhite(context),
           .borderRadius = tk::BorderRadius::circular(16)},
          tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::center,
                      .mainAxisSize = tk::MainAxisSize::min,
                      .spacing = 16},
                     {SheetContentImageLoadingPlaceholder(kPlaceholderWidth, kPlaceholderWidth * 0.75),
                      tk::Text(tk::tr(context, "sheet_content_edition_image_import_loading"),
                               CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                       .fontSize = BodyFontSizeHelper::S_medium}),
                               {.textAlign = tk::TextAlign::center})})))));
}

}  // namespace quorvel
