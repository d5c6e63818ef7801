/*
 * Draws the collapsible card for the files a sheet was made from. When the state starts, or when
 * the sheet's source paths change, loadSourceFiles has SheetSourceFileDisplay::resolve sign,
 * download and test the files, then stores the ones that can be shown. From that list and two
 * flags, build makes a header, with thumbnails while collapsed, and a gallery while expanded; a
 * tap in the gallery opens the PDF preview or the full screen picture. Loads can overlap, so a
 * number taken from a counter decides whether a finished load may still store its result.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_source_files.hpp"

#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_full_screen_image.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_pdf_preview_page.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_source_file_display.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "platform/http/http_client.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/animated_switcher.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_attachments_source_files_detail {

// Indexed by card position in thumbnailStack, so it needs at least as many entries as the cap of 3
// used there.
constexpr double kTurns[] = {-0.12, -0.04, 0.06};

// The key by which didUpdateWidget decides whether a new sheet needs a new load.
std::vector<std::string> sourcePathsOf(const ReviewSheet& sheet) { return sheet.allSourcePaths(); }

// Puts up to three cards in one 64 by 64 stack, each turned by its own entry of kTurns. A picture
// that fails to load leaves its white card in place with the PDF icon on it, so the stack keeps
// its shape.
tk::WidgetPtr thumbnailStack(tk::BuildContext& context, const std::vector<std::string>& images) {
  tk::WidgetList cards;
  for (std::size_t i = 0; i < images.size() && i < 3; ++i) {
    cards.push_back(tk::Center(tk::Transform::rotate(
        kTurns[i],
        tk::Box({.width = 48,
                 .height = 58,
                 .color = tk::colors::white,
                 .border = tk::Border::all(CustomTokens::borderLow(context), 0.5),
                 .borderRadius = tk::BorderRadius::circular(6),
                 .shadows = {tk::BoxShadow{
                     .color = tk::colors::black.withOpacity(0.06), .offset = tk::Offset{0, 1}, .blurRadius = 3}},
                 .clip = tk::ClipBehavior::antiAlias},
                tk::Image::network(
                    images[i],
                    {.width = 48, .height = 58, .fit = tk::BoxFit::cover, .errorBuilder = [](tk::BuildContext& c) {
                       return tk::WidgetPtr(tk::Center(
                           tk::SvgPicture::asset(CustomImages::iconPdf(),
                                                 {.width = 14, .height = 14, .color = CustomTokens::iconSubtle(c)})));
                     }})))));
  }
  return tk::SizedBox({.width = 64, .height = 64}, tk::Stack(std::move(cards)));
}

// What is drawn comes from the widget's sheet plus the fields at the end of the class, which
// change inside setState, apart from the load counter, which is never drawn.
class SheetAttachmentsSourceFilesState final : public tk::State<SheetAttachmentsSourceFiles> {
 protected:
  void initState() override { loadSourceFiles(retain(this)).ignore(); }

  // Compares paths rather than whole sheets: a sheet that changes in some other way, such as its
  // title, keeps the files already resolved and is not downloaded again.
  void didUpdateWidget(const SheetAttachmentsSourceFiles& old) override {
    if (sourcePathsOf(old.sheet()) != sourcePathsOf(widget().sheet())) loadSourceFiles(retain(this)).ignore();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const std::size_t count = sourceFileCount();
    // A sheet without source files takes no room at all, not even topSpacing.
    if (count == 0) return tk::SizedBox({});
    std::vector<std::string> thumbnails;
    // Thumbnails are gathered only while collapsed, since the open gallery already shows the same
    // pictures. With five resolved files the header gets the first three.
    if (!_expanded) {
      for (std::size_t i = 0; i < _displays.size() && i < 3; ++i) thumbnails.push_back(_displays[i].image);
    }
    // Expanding before anything is resolved shows no gallery yet; _expanded stays set, so the
    // gallery appears by itself once a load stores its files.
    const bool showGallery = _expanded && !_displays.empty();
    return tk::Padding(
        tk::EdgeInsets::fromLTRB(0, widget().topSpacing(), 0, 0),
        tk::Box(
            {.padding = tk::EdgeInsets::all(16),
             .color = CustomTokens::layoutDeep(context),
             .borderRadius = tk::BorderRadius::circular(16)},
            tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                       {header(context, count, thumbnails),
                        tk::AnimatedSwitcher({.duration = SheetAttachmentsSourceFiles::kCrossFade},
                                             showGallery ? gallery(context) : tk::WidgetPtr(tk::SizedBox({})))})));
  }

 private:
  // Counts the sheet's paths, not _displays. The header can therefore give its number while files
  // are still loading, and the number can exceed the gallery's: with 3 pictures and 1 PDF that
  // cannot be drawn, the header says 4 and the gallery holds 3.
  [[nodiscard]] std::size_t sourceFileCount() const {
    const auto& sheet = widget().sheet();
    return sheet.imgSourcePaths().size() + sheet.fileSourcePaths().size();
  }

  // The leading slot holds the thumbnails if there are some, else a spinner while loading, else
  // nothing. A reload while collapsed keeps showing the earlier thumbnails; a reload while
  // expanded shows the spinner, because build passes no thumbnails then.
  tk::WidgetPtr header(tk::BuildContext& context, std::size_t count, const std::vector<std::string>& thumbnails) {
    tk::WidgetList row;
    if (!thumbnails.empty()) {
      row.push_back(thumbnailStack(context, thumbnails));
      row.push_back(tk::SizedBox({.width = 12}));
    } else if (_loading) {
      row.push_back(
          tk::SizedBox({.width = 48, .height = 48}, tk::Center(tk::CircularProgressIndicator({.strokeWidth = 2}))));
      row.push_back(tk::SizedBox({.width = 12}));
    }
    // One file has its own translation key; other counts go into the text as its "count" argument.
    // Zero does not get here, because build returns before that.
    const std::string countLine =
        count == 1 ? tk::tr(context, "sheet_attachments_source_files_count_one")
                   : tk::tr(context, "sheet_attachments_source_files_count", {}, {{"count", std::to_string(count)}});
    row.push_back(tk::Expanded(
        tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                   {tk::Text(tk::tr(context, "sheet_attachments_source_files_title"),
                             CustomTextStyles::body(
                                 {.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::L_bold})),
                    tk::Text(countLine, CustomTextStyles::body({.color = CustomTokens::textLow(context),
                                                                .fontSize = BodyFontSizeHelper::S_medium}))})));
    row.push_back(tk::Box({.padding = tk::EdgeInsets::symmetric(12, 6),
                           .color = CustomTokens::layoutSurfaceWhite(context),
                           .border = tk::Border::all(CustomTokens::borderModerate(context), 1),
                           .borderRadius = tk::BorderRadius::circular(24)},
                          tk::Text(tk::tr(context, "sheet_attachments_source_files_show"),
                                   CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                           .fontSize = BodyFontSizeHelper::S_semi_bold}))));
    // The detector wraps the whole row, so the "show" pill needs no handler of its own.
    return tk::GestureDetector({.onTap = [this] { onToggleExpanded(); }, .behavior = tk::HitTestBehavior::opaque},
                               tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::center}, std::move(row)));
  }

  // Lays out one 160 by 200 tile per resolved file, in the order of _displays, with a gap before
  // each tile but the first. build calls this only when _displays is not empty.
  tk::WidgetPtr gallery(tk::BuildContext& context) {
    tk::WidgetList items;
    const auto surface = CustomTokens::layoutSurfaceMedium(context);
    for (const auto& display : _displays) {
      if (!items.empty()) items.push_back(tk::SizedBox({.width = 12}));
      items.push_back(tk::GestureDetector(
          {.onTap =
               [&context, display] {
                 tk::HapticFeedback::lightImpact();
                 // A document must be opened by its address, since its image is just a PNG of the
                 // first page. For a picture the two fields hold the same address.
                 if (display.isDocument) {
                   tk::spawn(SheetAttachmentsPdfPreviewPage::open(context, display.address));
                 } else {
                   tk::spawn(SheetAttachmentsFullScreenImage::open(context, display.image));
                 }
               },
           .behavior = tk::HitTestBehavior::opaque},
          tk::Box({.width = 160,
                   .height = 200,
                   .borderRadius = tk::BorderRadius::circular(16),
                   .clip = tk::ClipBehavior::antiAlias},
                  tk::Image::network(display.image,
                                     {.width = 160,
                                      .height = 200,
                                      .fit = tk::BoxFit::cover,
                                      .errorBuilder = [surface](tk::BuildContext& c) {
                                        return tk::WidgetPtr(tk::Box(
                                            {.color = surface, .alignment = tk::Alignment::center()},
                                            tk::SvgPicture::asset(
                                                CustomImages::iconImage(),
                                                {.width = 24, .height = 24, .color = CustomTokens::iconSubtle(c)})));
                                      }}))));
    }
    return tk::Padding(
        tk::EdgeInsets::fromLTRB(0, 16, 0, 0),
        tk::SizedBox({.height = 200}, tk::ListView({.scrollDirection = tk::Axis::horizontal}, std::move(items))));
  }

  void onToggleExpanded() {
    tk::HapticFeedback::lightImpact();
    setState([&] { _expanded = !_expanded; });
  }

  // Static, with a shared pointer to the state, so the state outlives the wait even if the widget
  // leaves the tree meanwhile.
  static tk::Future<void> loadSourceFiles(std::shared_ptr<SheetAttachmentsSourceFilesState> self) {
    // A copy, so the paths belong to one and the same sheet throughout this load.
    const auto sheet = self->widget().sheet();
    if (!sheet.hasSourceFiles()) {
      if (self->mounted()) {
        self->setState([&] {
          self->_displays.clear();
          self->_loading = false;
        });
      }
      co_return;
    }
    // Both services are taken before the wait, while the context can still be read. The HTTP
    // client may be null: download then yields nothing and the load ends with an empty list.
    auto sheets = self->context().readShared<ReviewSheetsManager>();
    auto http = self->context().maybeReadShared<platform::HttpClient>();
    // Only the latest load may store its answer.
    const auto load = ++self->_loads;
    self->setState([&] { self->_loading = true; });
    auto displays =
        co_await SheetSourceFileDisplay::resolve(sheets, http, sheet.imgSourcePaths(), sheet.fileSourcePaths());
    // If the paths change during load 1, load 2 raises _loads to 2; load 1 then finds 1 != 2 and
    // leaves. It does not touch _loading, which now belongs to load 2.
    if (!self->mounted() || load != self->_loads) co_return;
    // List and flag change in one step, so no build sees the new files together with the old
    // loading flag.
    self->setState([&] {
      self->_displays = std::move(displays);
      self->_loading = false;
    });
  }

  // Files that passed resolve, pictures before documents. They stay in place during a reload until
  // its result replaces them.
  std::vector<SheetSourceFileDisplay> _displays;
  bool _loading = false;
  bool _expanded = false;
  // Number of the most recently started download, compared after the wait in loadSourceFiles.
  std::uint64_t _loads = 0;
};

}  // namespace sheet_attachments_source_files_detail

std::shared_ptr<tk::StateBase> SheetAttachmentsSourceFiles::createState() const {
  return std::make_shared<sheet_attachments_source_files_detail::SheetAttachmentsSourceFilesState>();
}

}  // namespace quorvel
