/*
 * Shows the options of one sheet in a modal bottom sheet: share, export, edit the title or
 * content, change the folder, delete, and a short note on its origin. show puts the widget on the
 * navigator, and its state builds the sections from the options passed in. Most actions close this
 * bottom sheet before they go on, so they first take what they still need from its context and
 * widget: callbacks, the router, managers or the root navigator. Deleting is the exception: it
 * stays open behind the dialog and closes only after success.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet.hpp"

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_folder_picker.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_option_row.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_top_actions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_header.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/contracts/url_sharer.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_dialog_launcher.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/date_string_formatter.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_bottom_sheet_detail {

// The flows that wait are static and hold a shared pointer to this state, because the widget can
// leave the tree while they run. They check mounted again after a wait before they use a context.
class SheetBottomSheetState final : public tk::State<SheetBottomSheet> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& media = tk::MediaQuery::of(context);
    // Small screens get tighter gaps, so that the sections need less height.
    const double gap = ResponsiveUtil::isLittleHeight(context) ? 16 : 24;
    const auto divider = [&] { return tk::Box({.height = 1, .color = CustomTokens::borderLow(context)}); };
    // Follows the manager so that a change it publishes shows at once.
    context.watch<ReviewSheetsManager>();
    // The bottom padding clears the system inset by 24 but is at least 48: an inset of 34 gives
    // 58, while an inset of 0 gives 48 rather than 24.
    return tk::Box(
        {.constraints = tk::BoxConstraints{.maxWidth = SheetBottomSheet::kMaxWidth},
         .padding = tk::EdgeInsets::fromLTRB(0, 8, 0, std::max(48.0, media.padding.bottom + 24)),
         .color = CustomTokens::layoutOverlay(context),
         .borderRadius = tk::BorderRadius::vertical(tk::Radius::circular(24))},
        tk::Column(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
            {tk::Center(tk::Box({.width = 32,
                                 .height = 4,
                                 .color = CustomTokens::borderLower(context),
                                 .borderRadius = tk::BorderRadius::circular(2)})),
             tk::SizedBox({.height = gap}),
             tk::Padding(tk::EdgeInsets::symmetric(20, 0),
                         tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                     .mainAxisSize = tk::MainAxisSize::min},
                                    {topActions(context), tk::SizedBox({.height = gap}), divider(),
                                     tk::SizedBox({.height = gap}), menuSection(context), tk::SizedBox({.height = gap}),
                                     divider(), tk::SizedBox({.height = gap}), aboutSection(context)}))}));
  }

 private:
  // A reference into the widget's options. A flow that needs the sheet after closing has to copy
  // it first, as onChangeSubject does.
  [[nodiscard]] const ReviewSheet& sheet() const { return widget().options().sheet; }
  // Missing content and empty content count the same. This decides on both the export action and
  // the row that edits the content, so the two appear and vanish together.
  [[nodiscard]] bool hasContent() const { return sheet().content() && !sheet().content()->empty(); }

  tk::WidgetPtr topActions(tk::BuildContext& context) {
    SheetBottomSheetTopActionsOptions actions{.firstLabel = tk::tr(context, "sheet_bottom_sheet_send_to_friend"),
                                              .firstIcon = CustomImages::iconShare(),
                                              .onFirstTap = [this] { sendToFriend(); }};
    // Without content the three fields of the second action keep their defaults.
    if (hasContent()) {
      actions.secondLabel = tk::tr(context, "sheet_bottom_sheet_export_sheet");
      actions.secondIcon = CustomImages::iconFileDownload();
      actions.onSecondTap = [this] { openPdf(); };
    }
    return tk::WidgetPtr(SheetBottomSheetTopActions(std::move(actions)));
  }

  tk::WidgetPtr menuSection(tk::BuildContext& context) {
    tk::WidgetList rows;
    // Adds the gap before a row, and only if a row is already there, so the optional row can be
    // left out without a doubled or trailing gap.
    const auto add = [&rows](SheetBottomSheetOptionRowOptions row) {
      if (!rows.empty()) rows.push_back(tk::SizedBox({.height = 12}));
      rows.push_back(SheetBottomSheetOptionRow(std::move(row)));
    };
    add({.icon = CustomImages::iconTitle(), .label = tk::tr(context, "sheet_bottom_sheet_edit_title"), .onTap = [this] {
           closeThenPush(SheetBottomSheet::kTitleEditionLocation);
         }});
    if (hasContent()) {
      add({.icon = CustomImages::iconWrite(),
           .label = tk::tr(context, "sheet_bottom_sheet_edit_content"),
           .onTap = [this] { closeThenPush(SheetBottomSheet::kContentEditionLocation); }});
    }
    // retain keeps the state alive for the spawned flow, which goes on after this bottom sheet has
    // closed.
    add({.icon = CustomImages::iconFolder(),
         .label = tk::tr(context, "sheet_bottom_sheet_change_subject"),
         .onTap = [this] { tk::spawn(onChangeSubject(retain(this))); }});
    // Deleting asks first: confirmDelete opens a dialog, and nothing is removed until its confirm
    // action runs.
    add({.icon = CustomImages::iconTrash(),
         .label = tk::tr(context, "sheet_bottom_sheet_delete_sheet"),
         .onTap = [this] { tk::spawn(confirmDelete(retain(this))); },
         .isDestructive = true,
         .iconSize = 18});
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                      std::move(rows));
  }

  // Centred lines: a heading, then the sheet's source and creation date on one row, then the
  // creator's first name if one is known.
  tk::WidgetPtr aboutSection(tk::BuildContext& context) {
    const auto lower = CustomTokens::textLower(context);
    const auto text = [&](std::string value, BodyFontSizeHelper size = BodyFontSizeHelper::S_medium) {
      return tk::Text(std::move(value), CustomTextStyles::body({.color = lower, .fontSize = size}),
                      {.textAlign = tk::TextAlign::center});
    };
    const auto source = sheet().sourceData();
    tk::WidgetList lines{
        tk::Text(StringUtil::toUpperCase(tk::tr(context, "common_about")),
                 CustomTextStyles::title({.color = CustomTokens::textLow(context),
                                          .fontSize = TitleFontSizeHelper::level5_extrabold,
                                          .letterSpacing = 0.48}),
                 {.textAlign = tk::TextAlign::center}),
        tk::SizedBox({.height = 8}),
        tk::Row(
            {.mainAxisAlignment = tk::MainAxisAlignment::center, .mainAxisSize = tk::MainAxisSize::min},
            {tk::SvgPicture::asset(std::string(icon(source)), {.width = 16, .height = 16, .color = lower}),
             tk::SizedBox({.width = 6}), text(tk::tr(context, titleKey(source)), BodyFontSizeHelper::S_semi_bold),
             tk::SizedBox({.width = 8}), tk::Box({.width = 1, .height = 8, .color = lower}), tk::SizedBox({.width = 8}),
             text(DateStringFormatter::capitalize(DateStringFormatter::toFormattedDateString(sheet().createdAt())))})};
    // The user manager is optional here. Without it, or without a profile, the name stays empty
    // and the sheet is still drawn.
    const auto* users = context.maybeRead<UserManager>();
    const auto& profile = users != nullptr ? users->userProfile() : std::nullopt;
    // Trimmed before the test, so a name made up of spaces counts as empty and does not leave a
    // "created by" line with nobody in it.
    const auto firstName = profile ? StringUtil::trim(profile->firstName()) : std::string();
    if (!firstName.empty()) {
      lines.push_back(tk::SizedBox({.height = 8}));
      lines.push_back(text(tk::tr(context, "sheet_bottom_sheet_created_by", {}, {{"name", firstName}})));
    }
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::center, .mainAxisSize = tk::MainAxisSize::min},
                      std::move(lines));
  }

  // Closes this sheet; the flows that go on use what they took before.
  void close() {
    // Once the state is unmounted there is nothing left to close, and a pop would take some other
    // route off the navigator.
    if (mounted()) tk::Navigator::of(context()).pop();
  }

  void sendToFriend() {
    // Anchored at the options sheet, read before it goes.
    if (auto* sharer = context().maybeRead<UrlSharer>())
      sharer->shareUrl(context(), SheetHeader::shareLink(sheet().id()));
    // Runs with or without a sharer; when none is found, the tap just closes the sheet.
    close();
  }

  void openPdf() {
    // The callback is copied while the widget is still there, and called after the close. Called
    // first, it could open a page on top, and the pop would then remove that page instead of this
    // sheet.
    const auto onOpenPdf = widget().options().onOpenPdf;
    close();
    if (onOpenPdf) onOpenPdf();
  }

  // Looks up the router before closing, since the context should not be used afterwards, and
  // pushes after closing, so that the pop cannot hit the new page. The weak pointer does not
  // prolong the router's life: if it is gone by then, or was never found, nothing is pushed.
  void closeThenPush(const char* location) {
    auto* router = tk::Router::maybeOf(context());
    std::weak_ptr<tk::Router> weak = router != nullptr ? router->shared_from_this() : nullptr;
    close();
    if (auto r = weak.lock()) r->push(location).ignore();
  }

  // Moves the sheet to another folder in four steps: collect the other folders, close this sheet,
  // let the user pick from a second bottom sheet, then save and report. From the close on,
  // everything runs on the root navigator's context.
  static tk::Future<void> onChangeSubject(std::shared_ptr<SheetBottomSheetState> self) {
    auto& context = self->context();
    // Shared pointers, because both managers are used again after the waits, when this state's
    // context may be gone.
    auto sheets = context.readShared<ReviewSheetsManager>();
    auto folders = context.readShared<ReviewSheetFoldersManager>();
    const auto sheet = self->sheet();
    std::vector<ReviewSheetFolder> others;
    for (const auto& folder : folders->folders()) {
      // The current folder is left out, since choosing it would change nothing. A user with just
      // that folder ends up with an empty list and gets the info banner below instead of an empty
      // picker.
      if (folder.id() != sheet.folderId()) others.push_back(folder);
    }
    // Must come before close, while this context can still find the navigator. Retaining its state
    // keeps the pointer valid over the waits, but does not keep it mounted, hence the checks
    // below.
    auto root = tk::State<tk::Navigator>::retain(&tk::Navigator::of(context, true));
    self->close();
    if (!root->mounted()) co_return;
    if (others.empty()) {
      BannerManager::show(*root, tk::tr(root->context(), "sheet_bottom_sheet_change_subject_no_other_folder"),
                          BannerType::info);
      co_return;
    }
    // Leaves the top inset plus 80 free above the picker. With a height of 800 and an inset of 44,
    // top is 124 and the picker gets at most 676; a screen shorter than top gives 0 instead of a
    // negative height.
    const double top = tk::MediaQuery::of(root->context()).padding.top + 80;
    const double height = tk::MediaQuery::of(root->context()).size.height;
    auto chosen = co_await tk::showModalBottomSheet<ReviewSheetFolder>(
        root->context(),
        {.builder =
             [others](tk::BuildContext&) {
               return tk::WidgetPtr(SheetBottomSheetFolderPicker(others, "sheet_bottom_sheet_change_subject"));
             },
         .navigator = root.get(),
         .isScrollControlled = true,
         .maxHeight = std::max(0.0, height - top),
         .backgroundColor = tk::Color(0),
         .name = "sheetFolderPicker"});
    // Empty when the picker was dismissed without a choice; the sheet then stays where it is and
    // no banner appears.
    if (!chosen || !root->mounted()) co_return;
    // Names folder_id as the one field to update, and passes a copy of the sheet that differs in
    // its folder.
    const bool moved =
        co_await sheets->updateSheet({"folder_id"}, sheet.copyWith(sheet.category(), {.folderId = chosen->id()}));
    if (!root->mounted()) co_return;
    auto& shown = root->context();
    if (moved) {
      // Selects the target folder only after a successful move, so a failed one leaves the
      // selection alone.
      folders->setSelectedFolderId(chosen->id());
      BannerManager::show(*root, tk::tr(shown, "sheet_bottom_sheet_change_subject_success"), BannerType::success);
    } else {
      // The manager has put the sheet back in its folder.
      BannerManager::show(*root, tk::tr(shown, "sheet_bottom_sheet_change_subject_error"), BannerType::error);
    }
  }

  // Asks for confirmation, and closes this sheet only if the deletion went through. The outcome
  // comes back through the shared flag, because the dialog's confirm action returns no value.
  static tk::Future<void> confirmDelete(std::shared_ptr<SheetBottomSheetState> self) {
    auto& context = self->context();
    auto deleted = std::make_shared<bool>(false);
    std::weak_ptr<SheetBottomSheetState> weak = self;
    co_await ClassicDialogLauncher::show(
        context, DialogData{.title = tk::tr(context, "sheet_bottom_sheet_delete_title"),
                            .description = tk::tr(context, "sheet_bottom_sheet_delete_description"),
                            .confirmLabel = tk::tr(context, "folder_bottomsheet_delete_button"),
                            .cancelLabel = tk::tr(context, "common_cancel"),
                            .confirmAction = [weak, deleted]() -> tk::Future<void> {
                              // The closure holds the state weakly, so a dialog that keeps its
                              // action does not keep the state alive. If the state is gone, the
                              // action finishes at once without deleting.
                              auto state = weak.lock();
                              if (!state) return tk::Future<void>::value();
                              return deleteSheet(state, deleted);
                            }});
    // The flag is still false after a cancel and after a failed deletion. In both cases the
    // options stay open, so the user can try again.
    if (!*deleted || !self->mounted()) co_return;
    // Copied before the close and called after it, in the same order as openPdf.
    const auto onClose = self->widget().options().onClose;
    self->close();
    if (onClose) onClose();
  }

  // Runs while the dialog's confirm action is pending. It writes the flag before it checks
  // mounted, so the outcome is recorded even when no banner can be shown any more.
  static tk::Future<void> deleteSheet(std::shared_ptr<SheetBottomSheetState> self, std::shared_ptr<bool> deleted) {
    auto sheets = self->context().readShared<ReviewSheetsManager>();
    *deleted = co_await sheets->deleteSheet(self->sheet().id());
    if (!self->mounted()) co_return;
    auto& context = self->context();
    if (*deleted) {
      BannerManager::show(context, tk::tr(context, "sheet_bottom_sheet_delete_success"), BannerType::success);
    } else {
      BannerManager::show(context, tk::tr(context, "sheet_bottom_sheet_delete_failure"), BannerType::error);
    }
  }
};

}  // namespace sheet_bottom_sheet_detail

std::shared_ptr<tk::StateBase> SheetBottomSheet::createState() const {
  return std::make_shared<sheet_bottom_sheet_detail::SheetBottomSheetState>();
}

// Completes when the bottom sheet has closed. The modal's own result is not used, as the actions
// report through the callbacks in the options. The builder holds copies of the options and the
// sharer, so it does not depend on the caller's variables.
tk::Future<void> SheetBottomSheet::show(tk::BuildContext& context, SheetBottomSheetOptions options) {
  // The sheet is built on the navigator, above the screen's own providers: it takes the sharer along.
  auto sharer = context.maybeReadShared<UrlSharer>();
  co_await tk::showModalBottomSheet<bool>(
      context, {.builder =
                    [options, sharer](tk::BuildContext&) {
                      // Without a sharer the sheet is shown all the same; sendToFriend then finds
                      // none and skips the sharing.
                      if (!sharer) return tk::WidgetPtr(SheetBottomSheet(options));
                      return tk::WidgetPtr(
                          tk::ProviderScope({tk::Provide<UrlSharer>::value(sharer)}, SheetBottomSheet(options)));
                    },
                .isScrollControlled = true,
                .maxWidth = kMaxWidth,
                .backgroundColor = tk::Color(0),
                .name = "sheetBottomSheet"});
}

}  // namespace quorvel
