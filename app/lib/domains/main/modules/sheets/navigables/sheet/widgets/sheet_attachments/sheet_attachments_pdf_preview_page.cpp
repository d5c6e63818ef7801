/*
 * Downloads a PDF, turns its pages into PNG pictures on a worker and lists them above a bar of
 * actions. The state starts as loading and ends either with a rendered document or with an error
 * text. The original bytes are kept beside the pictures, since printing and sharing send the PDF
 * and not the previews. The paper format and orientation change only the frame around the pictures
 * already drawn, so switching them needs no new download or rendering.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_pdf_preview_page.hpp"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_file_sharer.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_source_file_display.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_header.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "platform/http/http_client.hpp"
#include "platform/pdf/pdf_rasterizer.hpp"
#include "platform/plugins/print_service.hpp"
#include "toolkit/async/run_on_worker.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_attachments_pdf_preview_page_detail {

// Pages are drawn for a 700-wide column at twice its density.
constexpr double kPreviewDpi = 144;

// Picks the preview frame; it is not passed on to printing or sharing.
enum class PageFormat { a4, letter };

// Width over height of the frame each page is fitted in.
double frameRatio(PageFormat format, bool landscape) {
  // A4 gives about 0.707 and letter about 0.773. Landscape inverts the ratio, so A4 becomes about
  // 1.414, wider than high.
  const double portrait = format == PageFormat::a4 ? 210.0 / 297.0 : 8.5 / 11.0;
  return landscape ? 1 / portrait : portrait;
}

// What the worker hands back in one piece: the document and its pictures.
struct Rendered {
  // The PDF as downloaded, for print and share.
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> pages;  // PNG data addresses
};

class SheetAttachmentsPdfPreviewPageState final : public tk::State<SheetAttachmentsPdfPreviewPage> {
 protected:
  // The retained pointer keeps the state alive through the download and the rendering, even if the
  // page is closed first.
  void initState() override { load(retain(this)).ignore(); }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto page = CustomTokens::layoutNormal(context);
    tk::WidgetPtr body;
    if (_loading) {
      body = tk::Center(tk::CircularProgressIndicator());
    } else if (!_rendered || _rendered->pages.empty()) {
      body = tk::Center(tk::Text(tk::tr(context, "sheet_attachments_preview_error"),
                                 CustomTextStyles::body({.color = CustomTokens::textLow(context)})));
    } else {
      tk::WidgetList pages;
      const double ratio = frameRatio(_format, _landscape);
      for (const auto& address : _rendered->pages) {
        // The width is capped and the height follows from the ratio. The picture is fitted whole,
        // so a page of another shape shows white margins in its frame rather than being cropped.
        pages.push_back(tk::Center(
            tk::Box({.constraints = tk::BoxConstraints{.maxWidth = SheetAttachmentsPdfPreviewPage::kMaxPageWidth},
                     .margin = tk::EdgeInsets::all(8),
                     .color = tk::colors::white},
                    tk::AspectRatio(ratio, tk::Image::network(address, {.fit = tk::BoxFit::contain})))));
      }
      body = tk::ListView({}, std::move(pages));
    }
    return tk::Scaffold({.backgroundColor = page},
                        tk::SafeArea(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                                                {ClassicHeader({.padding = tk::EdgeInsets::symmetric(16, 8)}),
                                                 tk::Expanded(std::move(body)), actionBar(context)})));
  }

 private:
  // `active` marks the chosen format with a background; otherwise no colour is set. An empty
  // `onTap` leaves the label in place but without a tap action.
  tk::WidgetPtr action(tk::BuildContext& context, std::string label, bool active, tk::VoidCallback onTap) {
    return tk::GestureDetector(
        {.onTap = std::move(onTap), .behavior = tk::HitTestBehavior::opaque},
        tk::Box({.padding = tk::EdgeInsets::symmetric(12, 8),
                 .color = active ? std::optional(CustomTokens::layoutSurfaceMedium(context)) : std::nullopt,
                 .borderRadius = tk::BorderRadius::circular(12)},
                tk::Text(std::move(label), CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                                   .fontSize = BodyFontSizeHelper::S_semi_bold}))));
  }

  tk::WidgetPtr actionBar(tk::BuildContext& context) {
    // Goes by the document, not its pictures: if it opened but no page could be drawn, the error
    // text shows while print and share remain available.
    const bool ready = _rendered.has_value();
    // Print and share start their coroutine with a retained state. The other three buttons only
    // set a field inside setState, and the rebuild applies the new ratio to the pictures.
    return tk::Box({.padding = tk::EdgeInsets::symmetric(12, 8), .color = CustomTokens::layoutDeep(context)},
                   tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::spaceEvenly},
                           {action(context, tk::tr(context, "sheet_attachments_preview_print"), false,
                                   ready ? tk::VoidCallback([this] { print(retain(this)).ignore(); }) : nullptr),
                            action(context, tk::tr(context, "sheet_attachments_preview_share"), false,
                                   ready ? tk::VoidCallback([this] { share(retain(this)).ignore(); }) : nullptr),
                            action(context, "A4", _format == PageFormat::a4,
                                   [this] { setState([&] { _format = PageFormat::a4; }); }),
                            action(context, "Letter", _format == PageFormat::letter,
                                   [this] { setState([&] { _format = PageFormat::letter; }); }),
                            action(context,
                                   tk::tr(context, _landscape ? "sheet_attachments_preview_landscape"
                                                              : "sheet_attachments_preview_portrait"),
                                   false, [this] { setState([&] { _landscape = !_landscape; }); })}));
  }

  static tk::Future<void> load(std::shared_ptr<SheetAttachmentsPdfPreviewPageState> self) {
    // Read before the first await, while the context is still in the tree.
    auto http = self->context().maybeReadShared<platform::HttpClient>();
    auto bytes = co_await SheetSourceFileDisplay::download(http, self->widget().address());
    std::optional<Rendered> rendered;
    if (bytes) {
      try {
        // Opening and drawing pages is slow work, so it runs off the event loop. The bytes are
        // moved into the closure, and the closure touches nothing of the state, which stays with
        // the event loop.
        rendered = co_await tk::runOnWorker([bytes = std::move(*bytes)]() -> std::optional<Rendered> {
          auto pdf = platform::pdf::PdfRasterizer::load(bytes);
          // A file that is no readable PDF gives an empty result, which the page shows as the
          // error text.
          if (!pdf) return std::nullopt;
          // The bytes are copied, not moved: the closure's own are const, and the document was
          // loaded from them and is still needed for drawing.
          Rendered out{bytes, {}};
          for (int i = 0; i < pdf->pageCount(); ++i) {
            // A page that cannot be drawn is left out and the loop goes on, so three pages with a
            // failing second one give two pictures.
            if (auto png = pdf->renderPagePng(i, kPreviewDpi))
              out.pages.push_back(SheetSourceFileDisplay::pngDataAddress(*png));
          }
          return out;
        });
      } catch (const std::exception& error) {
        // `rendered` stays empty here, so an exception ends in the same error text as a failed
        // download.
        tk::Log::debug("[SheetAttachments] preview failed: {}", error.what());
      }
    }
    if (!self->mounted()) co_return;
    // Both fields change in one setState, so no build sees loading finished without the result in
    // place.
    self->setState([&] {
      self->_rendered = std::move(rendered);
      self->_loading = false;
    });
  }

  static tk::Future<void> print(std::shared_ptr<SheetAttachmentsPdfPreviewPageState> self) {
    auto printer = self->context().maybeReadShared<platform::plugins::PrintService>();
    // Without a print service in the tree the tap does nothing. The document is tested again
    // because this method reads it itself, apart from the button's own check.
    if (!printer || !self->_rendered) co_return;
    const auto result = co_await printer->printPdf(self->_rendered->bytes, "document");
    // The outcome is logged but not shown; after the await the context is not used, so no mounted
    // check is needed.
    if (!result) tk::Log::console("[SheetAttachments] print failed: {}", result.error());
  }

  static tk::Future<void> share(std::shared_ptr<SheetAttachmentsPdfPreviewPageState> self) {
    auto sharer = self->context().maybeReadShared<SheetAttachmentsFileSharer>();
    if (!sharer || !self->_rendered) co_return;
    // The context goes along because the sharer anchors its sheet on it.
    co_await sharer->shareFile(self->context(), self->_rendered->bytes, SheetAttachmentsPdfPreviewPage::kFileName);
  }

  // True from the start, so the first build shows the spinner; load clears it once, on success and
  // failure alike.
  bool _loading = true;
  // Empty until the load ends, and still empty after it when the document could not be fetched or
  // opened.
  std::optional<Rendered> _rendered;
  PageFormat _format = PageFormat::a4;
  bool _landscape = false;
};

}  // namespace sheet_attachments_pdf_preview_page_detail

std::shared_ptr<tk::StateBase> SheetAttachmentsPdfPreviewPage::createState() const {
  return std::make_shared<sheet_attachments_pdf_preview_page_detail::SheetAttachmentsPdfPreviewPageState>();
}

// The builder copies the address, as it may run after this call's parameter is gone. The bool of
// the push is not used.
tk::Future<void> SheetAttachmentsPdfPreviewPage::open(tk::BuildContext& context, std::string address) {
  co_await tk::Navigator::push<bool>(
      context,
      {.builder = [address](tk::BuildContext&) { return tk::WidgetPtr(SheetAttachmentsPdfPreviewPage(address)); },
       .name = "sheetAttachmentDocument"});
}

}  // namespace quorvel
