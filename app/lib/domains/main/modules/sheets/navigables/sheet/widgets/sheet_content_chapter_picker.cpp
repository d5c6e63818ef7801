/*
 * Shows a list of chapters in a modal sheet and reports the chosen one by its zero-based index.
 * The show function moves the chapters and the callback into the route's builder, which creates
 * the sheet content; that content creates one row per chapter, and a row's tap closes the route
 * and then runs the callback. The choice travels through the callback alone: the awaited modal
 * value is dropped, so closing without a choice just completes the future.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_picker.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title_badge.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_latex_aware_markdown_text.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"

namespace quorvel {

tk::Future<void> showSheetContentChapterPickerBottomSheet(tk::BuildContext& context,
                                                          std::vector<SheetContentChapter> chapters,
                                                          FolderColor folderColor,
                                                          std::function<void(std::size_t)> onChosen) {
  // Read once before the sheet opens and captured by value, so the gap keeps its size while the
  // sheet is shown: on a screen 800 high it is 120.
  const double top = tk::MediaQuery::sizeOf(context).height * 0.15;
  co_await tk::showModalBottomSheet<bool>(
      context, {.builder =
                    [chapters = std::move(chapters), folderColor, onChosen = std::move(onChosen), top](
                        tk::BuildContext&) -> tk::WidgetPtr {
                      // Chapters and callback are copied into the widget, not moved, so the
                      // builder still holds them if it runs again.
                      return tk::Padding(tk::EdgeInsets::only(0, top, 0, 0),
                                         SheetContentChapterPickerBottomSheet(chapters, folderColor, onChosen));
                    },
                .useRootNavigator = true,
                .isScrollControlled = true,
                .backgroundColor = tk::colors::transparent,
                .name = "chapterPicker"});
}

tk::WidgetPtr SheetContentChapterPickerBottomSheet::build(tk::BuildContext& context) const {
  auto* element = &context;
  tk::WidgetList items;
  for (std::size_t i = 0; i < _chapters.size(); ++i) {
    // Gaps go before each row but the first: three chapters give three rows and two gaps, and an
    // empty list gives no items at all.
    if (i > 0) items.push_back(tk::SizedBox({.height = 4}));
    // A copy per row, so that each tap closure owns its callback and does not reach back into this
    // widget's fields.
    auto onChosen = _onChosen;
    // The picker closes first, then the choice runs.
    items.push_back(SheetContentChapterPickerItem(static_cast<int>(i) + 1, _chapters[i].title, _folderColor,
                                                  [element, onChosen, i] {
                                                    tk::Navigator::of(*element).pop();
                                                    // The index is zero-based while the badge shows i +
                                                    // 1, so the row labelled 3 reports 2. With an empty
                                                    // callback the tap only closes the picker.
                                                    if (onChosen) onChosen(i);
                                                  }));
  }
  // Limits the scrolling list, not the frame with its title: on a screen 800 high the rows get at
  // most 440 and scroll beyond that, while a short list shrinks to its own height.
  const double maxHeight = tk::MediaQuery::sizeOf(context).height * 0.55;
  return SheetContentEditionCraftBottomSheet(
      "sheet_content_chapter_picker_title", [element] { tk::Navigator::of(*element).pop(); },
      tk::ConstrainedBox(tk::BoxConstraints{.maxHeight = maxHeight},
                         tk::SingleChildScrollView({.shrinkWrap = true},
                                                   tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                                               .mainAxisSize = tk::MainAxisSize::min},
                                                              std::move(items)))));
}

tk::WidgetPtr SheetContentChapterPickerItem::build(tk::BuildContext& context) const {
  // Opaque hit testing makes the padding and the space around badge and title part of the row's
  // tap area.
  return tk::GestureDetector(
      {.onTap = _onTap, .behavior = tk::HitTestBehavior::opaque},
      tk::Padding(tk::EdgeInsets::symmetric(0, 8),
                  tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 12},
                          {SheetContentGrandTitleBadge(_number, _folderColor, 0.9),
                           tk::Expanded(SheetContentLatexAwareMarkdownText(
                               {.text = _title,
                                .style = CustomTextStyles::revisionNote(CustomTokens::textNormal(context),
                                                                        RevisionNoteFontSizeHelper::h2)}))})));
}

}  // namespace quorvel
