/*
 * Shows the insert menu of the sheet editor as a modal bottom sheet and turns a tap into a
 * callback or a picture import. A static table gives each item its label and choice; the show
 * function joins that to a preview picked by position and an action picked by the choice, and the
 * grid lays the tiles out in rows of four. Text types, separator and table pop the menu and then
 * call back. Gallery and camera start an import that can outlast the menu, so the two share a
 * small handle telling whether the menu route still exists.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_insert_bottom_sheet.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_insert_chapter_preview.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/app_temporary_directory.hpp"
#include "platform/plugins/image_picker.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

namespace sheet_content_edition_insert_detail {

using Choice = SheetContentEditionInsertChoice;
using Type = SheetContentEditionTextType;

// The order here is the order on screen, and previewOf picks its picture by the same index, so
// moving or adding an entry means changing that switch too. Heading labels sit one level off their
// types: the h1 label inserts header2, h2 inserts header3 and h3 inserts header4. Table, gallery
// and camera leave the text type at its default, which their actions do not read.
constexpr std::array<SheetContentEditionInsertItemSpec, 10> kItems{{
    {"sheet_content_edition_insert_h1_label", Choice::textType, Type::header2},
    {"sheet_content_edition_insert_h2_label", Choice::textType, Type::header3},
    {"sheet_content_edition_insert_h3_label", Choice::textType, Type::header4},
    {"sheet_content_edition_insert_body_label", Choice::textType, Type::paragraph},
    {"sheet_content_edition_insert_separator_label", Choice::separator, Type::paragraph, false},
    {"sheet_content_edition_insert_quote_label", Choice::textType, Type::quote},
    {"sheet_content_edition_insert_table_label", Choice::table},
    {"sheet_content_edition_insert_blockquote_label", Choice::textType, Type::blockquote},
    {"sheet_content_edition_insert_gallery_label", Choice::gallery},
    {"sheet_content_edition_insert_camera_label", Choice::camera},
}};

// Side of the tile that the separator preview draws for itself; it has to equal the item's kWidth,
// also 72, for that tile to line up with the framed ones.
constexpr double kTileSize = 72;

tk::WidgetPtr picture(const std::string& asset, double size, tk::BoxFit fit) {
  return tk::Image::asset(asset, {.width = size, .height = size, .fit = fit});
}

// The cover fit fills the whole 48 square and crops what spills over, so the rounded clip cuts
// into picture and not into empty margin.
tk::WidgetPtr roundPicture(const std::string& asset) {
  return tk::ClipRRect(tk::BorderRadius::circular(40), picture(asset, 48, tk::BoxFit::cover));
}

// Takes no context because its colour is fixed, unlike the subtitle and body previews, which
// follow the theme.
tk::WidgetPtr titlePreview() {
  tk::TextStyle style = CustomTextStyles::title(
      {.color = tk::Color(0xFF9C7EE0), .fontSize = TitleFontSizeHelper::level2_extrabold, .lineHeight = 0.8});
  // These assignments come after the helper and replace the family, weight and size it chose; the
  // colour and the line height of 0.8 are what remains of the call above.
  style.fontFamily = std::string(CustomTextStyles::kFuzzyBubbles);
  style.fontWeight = tk::FontWeight::w700;
  style.fontSize = 32;
  return tk::Text("T", style);
}

tk::WidgetPtr subtitlePreview(tk::BuildContext& context) {
  tk::TextStyle style = CustomTextStyles::title(
      {.color = CustomTokens::textModerate(context), .fontSize = TitleFontSizeHelper::level4_bold, .lineHeight = 1.2});
  style.fontWeight = tk::FontWeight::w800;
  style.fontSize = 18;
  return tk::Text("ST", style);
}

tk::WidgetPtr bodyPreview(tk::BuildContext& context) {
  tk::TextStyle style =
      CustomTextStyles::body({.color = CustomTokens::textModerate(context), .fontSize = BodyFontSizeHelper::S_medium});
  style.fontWeight = tk::FontWeight::w500;
  style.fontSize = 15;
  return tk::Text("Corps", style);
}

// Draws a complete tile with its own border and background, which is why its entry in kItems is
// marked unframed: the item would otherwise put a second frame around it. The three strips and two
// gaps take 12 + 6 + 3 + 6 + 12 = 39 of the 72 height, and centring shares out the rest.
tk::WidgetPtr separatorPreview(tk::BuildContext& context) {
  const auto& ghost = sheetContentEditionInsertAsset(context, CustomImages::sheetContentInsertSeparatorGhostTextDark(),
                                                     CustomImages::sheetContentInsertSeparatorGhostText());
  const auto& dash = sheetContentEditionInsertAsset(context, CustomImages::sheetContentInsertSeparatorDashDark(),
                                                    CustomImages::sheetContentInsertSeparatorDash());
  return tk::Box({.width = kTileSize,
                  .height = kTileSize,
                  .color = CustomTokens::layoutSurfaceWhite(context),
                  .border = tk::Border::all(CustomTokens::borderLow(context)),
                  .borderRadius = tk::BorderRadius::circular(SheetContentEditionInsertBottomSheetItem::kTileRadius)},
                 tk::Column({.mainAxisAlignment = tk::MainAxisAlignment::center,
                             .crossAxisAlignment = tk::CrossAxisAlignment::center,
                             .spacing = 6},
                            {tk::Image::asset(ghost, {.width = 50, .height = 12, .fit = tk::BoxFit::fill}),
                             tk::Image::asset(dash, {.width = 48, .height = 3, .fit = tk::BoxFit::fill}),
                             tk::Image::asset(ghost, {.width = 50, .height = 12, .fit = tk::BoxFit::fill})}));
}

// Takes the position in kItems, not the choice, since several entries share the textType choice
// and need different pictures. Index 9 and anything above it fall to the camera picture, so a new
// entry at the end needs a case of its own.
tk::WidgetPtr previewOf(tk::BuildContext& context, std::size_t index) {
  switch (index) {
    case 0: return SheetContentEditionInsertChapterPreview();
    case 1: return titlePreview();
    case 2: return subtitlePreview(context);
    case 3: return bodyPreview(context);
    case 4: return separatorPreview(context);
    case 5:
      return picture(sheetContentEditionInsertAsset(context, CustomImages::sheetContentInsertQuoteDark(),
                                                    CustomImages::sheetContentInsertQuote()),
                     48, tk::BoxFit::contain);
    case 6:
      return picture(sheetContentEditionInsertAsset(context, CustomImages::sheetContentInsertTableDark(),
                                                    CustomImages::sheetContentInsertTable()),
                     49, tk::BoxFit::contain);
    case 7:
      return picture(sheetContentEditionInsertAsset(context, CustomImages::sheetContentInsertBlockquoteDark(),
                                                    CustomImages::sheetContentInsertBlockquote()),
                     48, tk::BoxFit::contain);
    case 8: return roundPicture(CustomImages::sheetContentInsertGallery());
    default: return roundPicture(CustomImages::sheetContentInsertCamera());
  }
}

// The menu's own route, as the import sees it after the menu may have gone.
struct MenuHandle {
  // Starts true before the route is pushed, so this flag alone does not prove there is a menu:
  // readers also test the context, which stays null until the sheet is first built.
  bool shown = true;
  tk::BuildContext* sheet = nullptr;  // valid while shown
};

// Builds the import's steps as closures that can run after the menu has closed. They share
// ownership of the handle, so a late step reads a cleared flag and not a destroyed object.
SheetContentEditionImageImportSteps importSteps(tk::BuildContext& screen, std::shared_ptr<MenuHandle> menu,
                                                std::function<bool()> screenShown,
                                                platform::plugins::ImageSource source) {
  // The picker, the manager and the directory are read from the screen now, while it is known to
  // be shown. The pick and upload steps then hold what they need and do not touch the context
  // later.
  auto picker = screen.maybeReadShared<platform::plugins::ImagePicker>();
  auto sheets = screen.maybeReadShared<ReviewSheetsManager>();
  auto* context = &screen;
  auto directory = AppTemporaryDirectory::of(screen);
  return {
      .screenShown = screenShown,
      .menuShown = [menu] { return menu->shown && menu->sheet != nullptr; },
      .popMenu = [menu] {
        // Checks the handle again at the moment of the pop, because the user may have closed the
        // menu since the import began; an unguarded pop could then take away another route. The
        // root navigator is asked because the menu is pushed there.
        if (menu->shown && menu->sheet != nullptr) tk::Navigator::of(*menu->sheet, true).pop();
      },
      .pickImage = [picker, source]() -> tk::Future<std::optional<std::string>> {
        // Without a picker the step answers at once with an empty result, so the import gets the
        // same kind of reply and needs no special case.
        if (!picker) return tk::Future<std::optional<std::string>>::value(std::nullopt);
        return picker->pickImage(source);
      },
      // Only called while the screen is shown (the import checks before).
      .crop = [context](std::vector<std::uint8_t> bytes) {
        return showSheetContentEditionImageCropBottomSheet(*context, std::move(bytes));
      },
      .upload = [sheets](std::filesystem::path file) -> tk::Future<std::optional<std::string>> {
        // A missing manager likewise gives an empty result in place of a storage path, already
        // completed.
        if (!sheets) return tk::Future<std::optional<std::string>>::value(std::nullopt);
        return sheets->uploadSheetContentImage(std::move(file));
      },
      .showErrorBanner = [context] {
        BannerManager::show(*context, tk::tr(*context, "sheet_edition_view_save_error_message"), BannerType::error);
      },
      .temporaryDirectory = std::move(directory),
  };
}

}  // namespace sheet_content_edition_insert_detail

// The span points into a namespace-level constant, so callers may keep it for the life of the
// program.
std::span<const SheetContentEditionInsertItemSpec> sheetContentEditionInsertItems() {
  return sheet_content_edition_insert_detail::kItems;
}

// Shares what four tiles leave over among the three gaps between them. A width of 360 leaves 360 -
// 288 = 72, so each gap is 24; a width of 250 would give a negative gap and yields 0.
double sheetContentEditionInsertHorizontalSpacingForWidth(double width) {
  // Below four tiles the items touch rather than overlap.
  return std::max(0.0, (width - 4 * SheetContentEditionInsertBottomSheetItem::kWidth) / 3);
}

// Hands back a reference to one of its own arguments without copying, so both strings must outlive
// the use of the result.
const std::string& sheetContentEditionInsertAsset(tk::BuildContext& context, const std::string& dark,
                                                  const std::string& light) {
  return tk::Theme::of(context).brightness == tk::Brightness::dark ? dark : light;
}

tk::WidgetPtr SheetContentEditionInsertBottomSheetItem::build(tk::BuildContext& context) const {
  tk::WidgetPtr preview = _preview;
  // The frame has the same 72 width as the column below, and the inner clip repeats its radius so
  // that a preview reaching the corners does not cover them. An unframed preview goes in untouched
  // and must bring its own size.
  if (_framed) {
    preview = tk::Box({.width = kWidth,
                       .height = kWidth,
                       .color = CustomTokens::layoutSurfaceWhite(context),
                       .border = tk::Border::all(CustomTokens::borderLow(context)),
                       .borderRadius = tk::BorderRadius::circular(kTileRadius),
                       .alignment = tk::Alignment::center()},
                      tk::ClipRRect(tk::BorderRadius::circular(kTileRadius), tk::Center(_preview)));
  }
  // Copied to a local so the tap handler owns its action and does not capture this widget.
  auto action = _action;
  return tk::GestureDetector(
      {.onTap =
           [action] {
             tk::HapticFeedback::lightImpact();
             if (action) action();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::SizedBox({.width = kWidth},
                   tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::center,
                               .mainAxisSize = tk::MainAxisSize::min},
                              {preview, tk::SizedBox({.height = 8}),
                               tk::Text(tk::tr(context, _labelKey),
                                        CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                                .fontSize = BodyFontSizeHelper::S_medium}),
                                        {.textAlign = tk::TextAlign::center})})));
}

// Chunking takes its vector by value, so the widget's own list stays intact for another build. The
// ten items become rows of 4, 4 and 2.
tk::WidgetPtr SheetContentEditionInsertBottomSheetGridLayout::build(tk::BuildContext&) const {
  auto rows = sheetContentEditionInsertChunkItems(_items);
  // The spacing depends on the width actually offered, known only at layout. This builder can run
  // again when the width changes, so the rows are copied into each line and not moved out.
  return tk::LayoutBuilder([rows = std::move(rows)](tk::BuildContext&, const tk::BoxConstraints& constraints) {
    const double spacing = sheetContentEditionInsertHorizontalSpacingForWidth(constraints.maxWidth);
    std::vector<tk::WidgetPtr> lines;
    for (const auto& row : rows) {
      // Start alignment with the same spacing in each row puts the two tiles of the last row right
      // under the first two columns.
      lines.push_back(tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::start,
                               .crossAxisAlignment = tk::CrossAxisAlignment::start,
                               .spacing = spacing},
                              row));
    }
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                       .mainAxisSize = tk::MainAxisSize::min,
                       .spacing = kRowSpacing},
                      std::move(lines));
  });
}

tk::Future<void> showSheetContentEditionInsertBottomSheet(tk::BuildContext& context,
                                                          SheetContentEditionInsertCallbacks callbacks) {
  namespace detail = sheet_content_edition_insert_detail;
  // Shared between this coroutine, the sheet builder and any import started from the menu; the
  // last holder frees it.
  auto menu = std::make_shared<detail::MenuHandle>();
  auto* screen = &context;
  // An empty function would throw when called, so the fallback is settled once here and the code
  // below can call it without a test.
  std::function<bool()> screenShown = callbacks.screenShown;
  if (!screenShown) screenShown = [screen] { return screen->mounted(); };
  auto builder = [menu, screen, screenShown, callbacks](tk::BuildContext& sheet) -> tk::WidgetPtr {
    // Set again on each build, so the handle follows the context the sheet was last built with.
    menu->sheet = &sheet;
    auto* sheetContext = &sheet;
    // Pops before calling back, so a callback that opens a route of its own does not have that
    // route popped in place of the menu. An unset callback just closes the menu.
    const auto closeThen = [sheetContext](std::function<void()> then) {
      return [sheetContext, then = std::move(then)] {
        tk::Navigator::of(*sheetContext, true).pop();
        if (then) then();
      };
    };
    std::vector<tk::WidgetPtr> items;
    const auto entries = sheetContentEditionInsertItems();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& entry = entries[i];
      std::function<void()> action;
      switch (entry.choice) {
        case detail::Choice::textType:
          // Binds the entry's type now, turning the one-argument callback into the plain action
          // closeThen expects. The inner test is needed because this wrapper is itself never
          // empty.
          action = closeThen([on = callbacks.onTextType, type = entry.textType] {
            if (on) on(type);
          });
          break;
        case detail::Choice::separator: action = closeThen(callbacks.onSeparator); break;
        case detail::Choice::table: action = closeThen(callbacks.onTable); break;
        case detail::Choice::gallery:
        case detail::Choice::camera: {
          const auto source = entry.choice == detail::Choice::camera ? platform::plugins::ImageSource::camera
                                                                    : platform::plugins::ImageSource::gallery;
          // Does not close the menu: the import is given popMenu for that. It is spawned on its
          // own, so closing the menu does not have to wait for the upload.
          action = [menu, screen, screenShown, source, image = callbacks.image] {
            // Must come before importSteps, which reads from the screen's context straight away.
            if (!screenShown()) return;
            tk::spawn(sheetContentEditionImportImage(detail::importSteps(*screen, menu, screenShown, source), image));
          };
          break;
        }
      }
      items.push_back(SheetContentEditionInsertBottomSheetItem(std::string(entry.labelKey),
                                                               detail::previewOf(sheet, i), std::move(action),
                                                               entry.framed));
    }
    return SheetContentEditionCraftBottomSheet(
        "sheet_content_edition_insert_title", [sheetContext] { tk::Navigator::of(*sheetContext, true).pop(); },
        SheetContentEditionInsertBottomSheetGridLayout(std::move(items)));
  };
  // Suspends until the route is gone, whichever way it was closed.
  co_await tk::showModalBottomSheet<bool>(context, {.builder = std::move(builder),
                                                    .useRootNavigator = true,
                                                    .isScrollControlled = true,
                                                    .backgroundColor = tk::colors::transparent,
                                                    .name = "sheetContentEditionInsert"});
  // Tells a running import that the menu is gone and drops the sheet context, which is not valid
  // past this point.
  menu->shown = false;
  menu->sheet = nullptr;
}

}  // namespace quorvel
