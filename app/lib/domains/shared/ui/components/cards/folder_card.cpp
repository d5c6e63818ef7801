/*
 * Builds a folder's card in one of two shapes: a banner over a stretched image, or a tile with a
 * gradient. Both shapes are assembled from the same icon, name and count lines, and progress pill,
 * which are prepared first from the folder and the two watched managers. The gesture handlers are
 * attached last, around whichever shape was built. They keep only the folder's id and weak
 * pointers, and look up live objects when they fire.
 */
#include "app/lib/domains/shared/ui/components/cards/folder_card.hpp"

#include <memory>
#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet_quizzes/widgets/quiz_badge.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/layout/app_layout.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace quorvel {

namespace {

// The folder texts lie on the light folder colours in both themes.
constexpr tk::Color kFolderNameColor{0xFF161614};
constexpr tk::Color kFolderCountColor{0xFF373633};
constexpr tk::Color kFolderPillFill{0xFFFBFAF8};

tk::LinearGradient folderCardGradient(FolderGradient g) {
  return {.begin = tk::Alignment::topCenter(),
          .end = tk::Alignment::bottomCenter(),
          .colors = {tk::Color(g.top), tk::Color(g.bottom)}};
}

// The white overlay runs from alpha 20 to 61 of 255, about 8 to 24 percent, so the folder's colour
// shows through behind the icon.
tk::WidgetPtr folderCardIcon(const ReviewSheetFolder& folder) {
  return tk::Box({.width = 48,
                  .height = 48,
                  .gradient = tk::LinearGradient{.begin = tk::Alignment::topCenter(),
                                                 .end = tk::Alignment::bottomCenter(),
                                                 .colors = {tk::colors::white.withAlpha(0x14),
                                                            tk::colors::white.withAlpha(0x3D)}},
                  .borderRadius = tk::BorderRadius::circular(40),
                  .alignment = tk::Alignment::center()},
                 tk::SvgPicture::asset(folder.icon(), {.width = 24, .height = 24, .fit = tk::BoxFit::scaleDown}));
}

}  // namespace

tk::WidgetPtr FolderCard::build(tk::BuildContext& context) const {
  const auto& o = _options;
  auto& foldersManager = context.watch<ReviewSheetFoldersManager>();
  auto& sheetsManager = context.watch<ReviewSheetsManager>();
  // Copied out as a plain number so that the gesture handlers need not refer back to this widget,
  // which may be replaced by then.
  const std::int64_t folderId = o.folder.id();
  const std::size_t sheetCount = sheetsManager.getFolderSheets(folderId).size();
  // The folder itself picks its sheets from the manager's full list and works out the percentage,
  // whereas the count above comes from the manager by folder id.
  const int acquiredPercent = o.folder.progressionInPercent(o.folder.sheetsInFolder(sheetsManager.sheets()));
  // A folder without colour information falls back to mimosa, and the pill's text, the banner
  // image and the tile's gradient all follow that choice.
  const FolderColor color = o.folder.colorInfo().value_or(FolderColor::mimosa);
  // The horizontal banner always uses the normal sizes.
  const bool compact = !o.isHorizontal && ResponsiveUtil::isLittleHeight(context);

  tk::TextStyle nameStyle = CustomTextStyles::title({.color = kFolderNameColor, .fontSize = TitleFontSizeHelper::level4_bold});
  // Only the size is replaced; colour and weight stay those of the title style.
  if (compact) nameStyle = nameStyle.copyWith({.fontSize = 14.0});
  // Only a count of exactly 1 takes the singular text; 0 and 5 both use the plural key, as in \"0
  // \" followed by its translation.
  const std::string countLine =
      sheetCount == 1 ? "1 " + tk::tr(context, "folder_card_sheets_one")
                      : std::to_string(sheetCount) + " " + tk::tr(context, "folder_card_sheets");
  tk::WidgetPtr infos = tk::Column(
      {.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
      {tk::Text(o.folder.name(), nameStyle, {.maxLines = 1, .overflow = tk::TextOverflow::ellipsis}),
       tk::SizedBox({.height = 4}),
       tk::Text(countLine, CustomTextStyles::body({.color = kFolderCountColor, .fontSize = BodyFontSizeHelper::S_medium}))});

  tk::TextStyle pillStyle = CustomTextStyles::body({.color = QuizBadge::tones(color).dark,
                                                    .fontSize = BodyFontSizeHelper::XS_bold})
                                .copyWith({.fontWeight = tk::FontWeight::w700});
  if (compact) pillStyle = pillStyle.copyWith({.fontSize = 8.0});
  tk::WidgetPtr pill = tk::Box(
      {.padding = tk::EdgeInsets::symmetric(12, 6), .color = kFolderPillFill, .borderRadius = tk::BorderRadius::circular(20)},
      tk::Text(std::to_string(acquiredPercent) + " " + tk::tr(context, "folder_card_acquired"), pillStyle));

  // One branch runs, and it moves infos and pill into the card, so neither may be used after this
  // point.
  tk::WidgetPtr card;
  if (o.isHorizontal) {
    const bool dark = tk::Theme::of(context).brightness == tk::Brightness::dark;
    // The centre slice spans 100 to 330 across and 24 to 90 down in the image. Only that middle
    // part stretches both ways, so the corners keep their shape at any column width. Another image
    // would need a slice to match. The content's top offset also depends on the theme, 26 for
    // light and 31 for dark.
    const std::string image(dark ? bkgImgDark(color) : bkgImg(color));
    // The content may run past the banner's bottom: it is laid out over the
    // background, not inside it.
    card = tk::SizedBox(
        {.width = AppLayout::columnWidth(context) - 32, .height = kBannerHeight},
        tk::Stack({.clip = tk::ClipBehavior::none},
                  {tk::Positioned::fill(tk::Box({.image = tk::DecorationImage{
                                                     .asset = image,
                                                     .fit = tk::BoxFit::fill,
                                                     .centerSlice = tk::Rect::fromLTWH(100, 24, 230, 66)}})),
                   tk::Positioned(
                       {.left = 16.0, .top = dark ? kBannerTopDark : kBannerTopLight, .right = 16.0},
                       tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                               {folderCardIcon(o.folder), tk::SizedBox({.width = 16}),
                                tk::Expanded(tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                                                     {tk::Expanded(std::move(infos)), tk::SizedBox({.width = 8}),
                                                      // A long label wraps rather than overflow.
                                                      tk::Flexible({}, std::move(pill))}))}))}));
  } else {
    // Of the height of 145, the padding takes 32. With an icon row of 48 and the gap of 16, that
    // leaves 49 for the name and count. The spacer pushes the pill to the right edge.
    card = tk::Box(
        {.width = tk::kInfinity,
         .height = kTileHeight,
         .padding = tk::EdgeInsets::all(16),
         .gradient = folderCardGradient(basicGradient(color)),
         .borderRadius = tk::BorderRadius::only(tk::Radius::circular(40), tk::Radius::circular(16),
                                                tk::Radius::circular(16), tk::Radius::circular(16))},
        tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                   {tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                            {folderCardIcon(o.folder), tk::Spacer(), std::move(pill)}),
                    tk::SizedBox({.height = 16}), std::move(infos)}));
  }

  // The handlers can fire after a manager or the router has gone, so they hold weak pointers and
  // skip whatever no longer exists.
  std::weak_ptr<ReviewSheetFoldersManager> folders = foldersManager.shared_from_this();
  std::weak_ptr<ReviewSheetsManager> sheets = sheetsManager.shared_from_this();
  std::weak_ptr<tk::Router> router;
  // Without a router above this card the pointer stays empty, and a tap then selects the folder
  // but opens nothing.
  if (auto* r = tk::Router::maybeOf(context)) router = r->shared_from_this();
  return tk::GestureDetector(
      {.onTap =
           [folders, router, folderId] {
             tk::HapticFeedback::mediumImpact();
             // Selection comes before the push, so a page that reads the selected folder while it
             // is being built finds this one. The push's result is not needed and is dropped.
             if (auto f = folders.lock()) f->setSelectedFolderId(folderId);
             if (auto r = router.lock()) r->push(kFolderLocation).ignore();
           },
       .onLongPress =
           [folders, sheets, folderId] {
             tk::HapticFeedback::heavyImpact();
             auto f = folders.lock();
             auto s = sheets.lock();
             // Unlike a tap, a long press needs both managers: if either is gone, the folder is
             // not even selected.
             if (!f || !s) return;
             // Counted again at the moment of the press, because sheets may have come or gone
             // since the card was built.
             const int count = static_cast<int>(s->folderSheets(folderId).size());
             f->setSelectedFolderId(folderId);
             f->showEditBottomSheet(count);
           },
       .onLongPressStart = [](const tk::LongPressStartDetails&) { tk::HapticFeedback::mediumImpact(); },
       .behavior = tk::HitTestBehavior::opaque},
      std::move(card));
}

}  // namespace quorvel
