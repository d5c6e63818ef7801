/*
 * Draws the export screen from a plain data value and opens the sheet with its actions. `build`
 * first settles the states that have no preview (failed start, bundle still loading, no chapters),
 * then stacks the header, the line of failed chapters and the page list. Nothing here changes the
 * export: taps go out through the callbacks in the data, and progress comes back as a new data
 * value. The helpers share only the build context and that data.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_layout.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_chapter_labels.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_pdf_export_layout_detail {

SheetPdfTranslate translator(tk::BuildContext& context) {
  // Holds the context by reference, so the returned function must not outlive it; the callers here
  // use it up within the same build.
  return [&context](std::string_view key, const tk::Localizations::NamedArgs& args) {
    return tk::tr(context, key, {}, args);
  };
}

tk::WidgetPtr errorText(tk::BuildContext& context) {
  return tk::Center(tk::Padding(tk::EdgeInsets::all(24),
                                tk::Text(tk::tr(context, "sheet_pdf_export_preview_error"),
                                         {.color = CustomTokens::textModerate(context)},
                                         {.textAlign = tk::TextAlign::center})));
}

tk::WidgetPtr iconButton(std::string asset, double size, tk::Color color, std::function<void()> onTap) {
  tk::WidgetPtr icon = tk::SvgPicture::asset(std::move(asset), {.width = size, .height = size, .color = color});
  tk::WidgetPtr box = tk::Box({.width = 40, .height = 40, .alignment = tk::Alignment::center()}, icon);
  // Without a callback there is no gesture detector, but the box has the same 40 by 40 size, so
  // the header does not shift when the actions become available.
  if (!onTap) return box;
  return tk::GestureDetector({.onTap = std::move(onTap)}, box);
}

// Algorithms of the banner: downloading, else the chapter being made, else
// the ready count while a merge runs, else nothing.
tk::WidgetPtr progressBanner(tk::BuildContext& context, const SheetPdfExportLayoutData& data) {
  std::string label;
  std::string subtitle;
  // Points into `data.chapters`, which outlives this call. The search stops at the first loading
  // chapter, so the banner names one chapter even if several were loading.
  const SheetPdfExportChapterState* loading = nullptr;
  for (const auto& chapter : data.chapters) {
    if (chapter.status == SheetPdfExportChapterStatus::loading) {
      loading = &chapter;
      break;
    }
  }
  // A download wins over the other two states and has no subtitle, which is why the subtitle is
  // tested before it is added below.
  if (data.isDownloading) {
    label = tk::tr(context, "sheet_pdf_export_merging");
  } else if (loading) {
    label = sheetPdfExportChapterLabel(*loading, translator(context));
    subtitle = tk::tr(context, "sheet_pdf_export_chapter_generating");
  } else if (data.isMerging) {
    int ready = 0;
    // Each comparison adds 0 or 1. Failed chapters do not count: with 5 chapters, 4 ready and 1
    // failed, the text gets ready 4 and total 5.
    for (const auto& chapter : data.chapters) ready += chapter.status == SheetPdfExportChapterStatus::ready;
    label = tk::tr(context, "sheet_pdf_export_progress", {},
                   {{"ready", std::to_string(ready)}, {"total", std::to_string(data.chapters.size())}});
    subtitle = tk::tr(context, "sheet_pdf_export_preview_updating");
  } else {
    // An empty widget instead of null, because the header puts the result into an Expanded that
    // keeps the menu button at the far end.
    return tk::SizedBox::shrink();
  }
  tk::WidgetList texts{tk::Text(label, {.fontSize = 14.0,
                                        .fontWeight = tk::FontWeight::w600,
                                        .color = CustomTokens::textModerate(context)})};
  if (!subtitle.empty()) {
    texts.push_back(tk::SizedBox({.height = 2}));
    texts.push_back(tk::Text(subtitle, {.fontSize = 12.0, .color = CustomTokens::iconSubtle(context)}));
  }
  return tk::Row({.spacing = 12},
                 {tk::SizedBox({.width = 20, .height = 20},
                               tk::CircularProgressIndicator({.strokeWidth = 2, .color = CustomTokens::borderMedium(context)})),
                  tk::Expanded(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                           .mainAxisSize = tk::MainAxisSize::min},
                                          std::move(texts)))});
}

tk::WidgetPtr preview(tk::BuildContext& context, const SheetPdfExportLayoutData& data) {
  // No pages means two things: while chapters are still being made it is a wait, and once
  // generation is done it is a failure. So `generationDone` has to be set on failed runs too, or
  // the spinner would stay.
  if (data.pages.empty()) {
    if (data.generationDone) return errorText(context);
    return tk::Center(tk::CircularProgressIndicator({.color = CustomTokens::borderMedium(context)}));
  }
  tk::WidgetList pages;
  for (const auto& page : data.pages) {
    // The page already carries its image, so the widget is given the data with the status loaded
    // and has nothing left to fetch.
    tk::WidgetPtr image = tk::RawImage({.source = {tk::ImageSourceKind::file, page.image->source},
                                        .look = {.fit = tk::BoxFit::contain},
                                        .status = tk::ImageStatus::loaded,
                                        .data = page.image},
                                       nullptr, {});
    // The page's own proportions set the height: 600 by 800 gives 0.75. The cast avoids integer
    // division, which would give 0, and the lower bound of 1 avoids dividing by a height of 0.
    pages.push_back(tk::Padding(
        tk::EdgeInsets{20, 8, 20, 12},
        tk::Box({.color = data.pageColor},
                tk::AspectRatio(static_cast<double>(page.width) / std::max(1, page.height), image))));
  }
  tk::WidgetList column;
  // The small spinner sits above the list rather than replacing it, so pages already drawn stay
  // visible while more are added.
  if (data.isAppending) {
    column.push_back(tk::Padding(tk::EdgeInsets{0, 0, 0, 8},
                                 tk::SizedBox({.width = 18, .height = 18},
                                              tk::CircularProgressIndicator(
                                                  {.strokeWidth = 2, .color = CustomTokens::borderMedium(context)}))));
  }
  // A scrolling list needs a bounded height inside a column; Expanded gives it what the spinner
  // leaves over.
  column.push_back(tk::Expanded(tk::Box(
      {.color = data.previewBackground},
      tk::ListView({.padding = tk::EdgeInsets{0, 0, 0, 8}}, std::move(pages)))));
  return tk::Column(std::move(column));
}

}  // namespace sheet_pdf_export_layout_detail

tk::WidgetPtr SheetPdfExportLayout::build(tk::BuildContext& context) const {
  using namespace sheet_pdf_export_layout_detail;
  const auto background = CustomTokens::layoutNormal(context);
  // Tested before the bundle: if the start failed while the bundle was not loaded, the next check
  // would show a spinner instead of the error.
  if (_data.initFailed) {
    return tk::Box({.color = background}, tk::SafeArea({.bottom = false}, errorText(context)));
  }
  if (!_data.bundleLoaded) {
    return tk::Box({.color = background}, tk::Center(tk::CircularProgressIndicator()));
  }
  // With the bundle loaded, an empty chapter list is shown as an error, not as a wait.
  if (_data.chapters.empty()) {
    return tk::Box({.color = background}, tk::SafeArea({.bottom = false}, errorText(context)));
  }
  // All three callbacks must be set as well as the flags, so the sheet never opens with a row that
  // does nothing.
  const bool actionsEnabled = _data.isReady && !_data.isBusy && _data.onShare && _data.onPrint && _data.onSave;
  std::function<void()> openActions;
  if (actionsEnabled) {
    // The callbacks are copied, so the sheet keeps working with them if a rebuild replaces this
    // widget and its data.
    openActions = [&context, share = _data.onShare, print = _data.onPrint, save = _data.onSave] {
      // The order here is download, print, share. The three have the same type, so swapping two
      // would compile and run the wrong action.
      showSheetPdfExportActionsBottomSheet(context, save, print, share);
    };
  }
  // `openActions` is empty while the actions are disabled, which makes the menu icon inert; its
  // paler colour follows the same flag.
  const auto header = tk::Row(
      {iconButton(CustomImages::iconChevronLeft(), 24, CustomTokens::textModerate(context), _data.onBack),
       tk::Expanded(progressBanner(context, _data)),
       iconButton(CustomImages::iconMenuHorizontal(), 22,
                  actionsEnabled ? CustomTokens::textModerate(context) : CustomTokens::iconSubtle(context),
                  openActions)});
  tk::WidgetList column{header};
  // Failed chapters are named while the others go on, and the text is empty as long as none
  // failed, so no blank line is added.
  const std::string failed = sheetPdfExportChapterErrorMessage(_data.chapters, translator(context));
  if (!failed.empty()) {
    column.push_back(tk::Padding(tk::EdgeInsets::symmetric(20, 0),
                                 tk::Text(failed, {.fontSize = 13.0, .color = CustomTokens::textModerate(context)})));
  }
  column.push_back(tk::Expanded(preview(context, _data)));
  return tk::Box({.color = background}, tk::SafeArea({.bottom = false}, tk::Column(std::move(column))));
}

void showSheetPdfExportActionsBottomSheet(tk::BuildContext& context, std::function<void()> onDownload,
                                          std::function<void()> onPrint, std::function<void()> onShare) {
  tk::BottomSheetOptions options;
  // Fully transparent, so that only the rounded box built below is seen, with its margin around
  // it.
  options.backgroundColor = tk::Color(0x00000000);
  options.builder = [onDownload, onPrint, onShare](tk::BuildContext& sheet) -> tk::WidgetPtr {
    auto row = [&sheet](std::string icon, std::string label, std::function<void()> action) -> tk::WidgetPtr {
      // The action is copied into the tap because it runs after the pop, when the sheet is already
      // closing. An empty action only closes the sheet.
      auto tap = [&sheet, action] {
        tk::Navigator::of(sheet).pop();
        if (action) action();
      };
      return tk::GestureDetector(
          {.onTap = tap},
          tk::Row({.spacing = 12},
                  {tk::Box({.padding = tk::EdgeInsets::all(12),
                            .color = CustomTokens::layoutSurfaceMedium(sheet),
                            .borderRadius = tk::BorderRadius::circular(12)},
                           tk::SvgPicture::asset(std::move(icon), {.width = 20, .height = 20,
                                                                   .color = CustomTokens::iconNormal(sheet)})),
                   tk::Text(std::move(label), {.fontSize = 16.0,
                                               .fontWeight = tk::FontWeight::w700,
                                               .color = CustomTokens::textNormal(sheet)})}));
    };
    return tk::Box(
        {.padding = tk::EdgeInsets{20, 12, 20, 16},
         .margin = tk::EdgeInsets{8, 0, 8, 8},
         .color = CustomTokens::layoutOverlay(sheet),
         .borderRadius = tk::BorderRadius::circular(24)},
        tk::Column({.mainAxisSize = tk::MainAxisSize::min, .spacing = 8},
                   {tk::Box({.width = 32, .height = 4, .color = CustomTokens::layoutSurfaceNormal(sheet),
                             .borderRadius = tk::BorderRadius::circular(2)}),
                    tk::SizedBox({.height = 12}),
                    row(CustomImages::iconShare(), tk::tr(sheet, "common_share"), onShare),
                    row(CustomImages::iconPdf(), tk::tr(sheet, "sheet_pdf_export_action_print"), onPrint),
                    row(CustomImages::iconFileDownload(), tk::tr(sheet, "sheet_pdf_export_action_download"),
                        onDownload)}));
  };
  // The sheet's future is started and not waited for: its result is not used, as the rows run
  // their actions themselves.
  tk::spawn(tk::showModalBottomSheet<bool>(context, std::move(options)));
}

}  // namespace quorvel
