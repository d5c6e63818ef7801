/*
 * Lays out one sheet as a row, with name and date on the left and the quiz badge on the right. The
 * badge's colour is found by looking up the sheet's folder among those of the folders manager,
 * with fallbacks at each step, so the card can also be built where no manager is provided.
 */
#include "app/lib/domains/shared/ui/components/cards/sheet_card.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet_quizzes/widgets/quiz_badge.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/date_string_formatter.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr SheetCard::build(tk::BuildContext& context) const {
  const ReviewSheet& sheet = _options.sheet;
  // A folder the manager does not know gives the placeholder folder, in mimosa.
  auto* folders = context.maybeRead<ReviewSheetFoldersManager>();
  // A missing manager counts as an empty folder list. The result is kept as a value, not a
  // reference, because the list passed in is a temporary that is gone after this statement.
  const ReviewSheetFolder folder = sheet.getFolder(folders ? folders->folders() : std::vector<ReviewSheetFolder>{});
  // Covers a folder that was found but whose colour is not known: the badge still needs a colour
  // and gets mimosa.
  const FolderColor color = folder.colorInfo().value_or(FolderColor::mimosa);
  const std::string date =
      DateStringFormatter::capitalize(DateStringFormatter::toFormattedDateString(sheet.createdAt()));
  // The text column takes the width left over by the badge and the gap of 16, so a long name
  // cannot push the badge out of the row.
  return tk::Box(
      {.width = tk::kInfinity,
       .padding = tk::EdgeInsets::symmetric(16, 24),
       .color = CustomTokens::layoutSurfaceWhite(context),
       .borderRadius = tk::BorderRadius::circular(12)},
      tk::Row({},
              {tk::Expanded(tk::Column(
                   {.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                   {tk::Text(sheet.name(), CustomTextStyles::body({.color = CustomTokens::layoutSurfaceInvert(context),
                                                                   .fontSize = BodyFontSizeHelper::L_bold})),
                    tk::SizedBox({.height = 4}),
                    tk::Text(date, CustomTextStyles::body({.color = CustomTokens::textLow(context),
                                                           .fontSize = BodyFontSizeHelper::S_medium}))})),
               tk::SizedBox({.width = 16}),
               QuizBadge({.folderColor = color, .status = sheet.quizBadgeStatus(), .size = QuizBadgeSize::small})}));
}

}  // namespace quorvel
