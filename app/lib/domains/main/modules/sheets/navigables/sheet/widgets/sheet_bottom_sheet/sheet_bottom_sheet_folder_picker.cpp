/*
 * Lays out a bottom sheet with a grab handle, a translated title and a scrollable list of folders.
 * Each folder becomes a row whose tap pops the navigator with that folder as the result, so the
 * choice travels back through the route and not through a callback.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_folder_picker.hpp"

#include <any>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_folder_picker_row.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr SheetBottomSheetFolderPicker::build(tk::BuildContext& context) const {
  const auto& media = tk::MediaQuery::of(context);
  // The rows are built before the layout and moved into the inner column at the end, so the list
  // must not be used after that.
  tk::WidgetList rows;
  for (const auto& folder : _folders) {
    // A divider goes before each row except the first: three folders give five entries, and no
    // line hangs at the top or bottom.
    if (!rows.empty()) rows.push_back(tk::Box({.height = 1, .color = CustomTokens::borderLow(context)}));
    // The handler keeps its own copy of the folder. The result is wrapped in std::any as a
    // ReviewSheetFolder, so the receiver has to cast to exactly that type.
    rows.push_back(SheetBottomSheetFolderPickerRow(
        folder, [&context, folder] { tk::Navigator::of(context).pop(std::any(folder)); }));
  }
  // The bottom padding adds the screen's own inset to 24, so an inset of 34 gives 58. The list's
  // height is capped at a share of the screen: with a height of 800 it takes at most 360, and the
  // rest scrolls.
  return tk::Box(
      {.padding = tk::EdgeInsets::fromLTRB(20, 8, 20, media.padding.bottom + 24),
       .color = CustomTokens::layoutNormal(context),
       .borderRadius = tk::BorderRadius::vertical(tk::Radius::circular(24))},
      tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                 {tk::Center(tk::Box({.width = 32,
                                      .height = 4,
                                      .color = CustomTokens::borderLower(context),
                                      .borderRadius = tk::BorderRadius::circular(2)})),
                  tk::SizedBox({.height = 16}),
                  tk::Text(tk::tr(context, _titleKey),
                           CustomTextStyles::title({.color = CustomTokens::textNormal(context),
                                                    .fontSize = TitleFontSizeHelper::level4_bold})),
                  tk::SizedBox({.height = 8}),
                  tk::Box({.constraints = tk::BoxConstraints{.maxHeight = media.size.height * kMaxListHeightFactor}},
                          tk::SingleChildScrollView({.shrinkWrap = true},
                                                    tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                                                .mainAxisSize = tk::MainAxisSize::min},
                                                               std::move(rows))))}));
}

}  // namespace quorvel
