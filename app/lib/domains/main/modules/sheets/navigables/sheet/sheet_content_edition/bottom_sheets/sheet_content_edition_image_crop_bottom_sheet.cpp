/*
 * Lets the user cut a picture in a modal sheet and gives the cut back as the route's result. The
 * bytes go into a shared buffer; the state reads the pixel size, which replaces the spinner with
 * the crop area, then decodes the picture on a worker. The viewport reports the crop and display
 * rectangles, and confirming maps them to image pixels, runs the cut and pops the sheet with the
 * outcome. `_processing` blocks the sheet's own buttons meanwhile, and each await is followed by a
 * check that the sheet is still there.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_bottom_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_viewport.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/async/run_on_worker.hpp"
#include "toolkit/image/image_decoder.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/nav/route.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/progress.hpp"

namespace quorvel {

namespace sheet_content_edition_image_crop_bottom_sheet_detail {

using CropRect = SheetContentEditionImageCropRect;
using Layout = SheetContentEditionImageCropLayout;
using Sheet = SheetContentEditionImageCropBottomSheet;

class CropSheetState final : public tk::State<Sheet> {
 protected:
  // The route is held weakly, so the state does not keep it alive; with no enclosing route the
  // pointer stays empty and `shown` goes by `mounted` alone.
  void initState() override {
    _route = tk::ModalRoute::peek(context()) ? tk::ModalRoute::peek(context())->weak_from_this()
                                              : std::weak_ptr<tk::Route>();
    // The retained pointer keeps the state object alive until loading ends, even if the sheet
    // closes first.
    load(retain(this)).ignore();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    return SheetContentEditionCraftBottomSheet(Sheet::kTitleKey, [this] { close(); }, content(context));
  }

 private:
  // The size first (from the header, quick), then the pixels to draw.
  static tk::Future<void> load(std::shared_ptr<CropSheetState> self) {
    // Copies the shared pointer, so the worker's lambda owns the bytes for as long as it decodes.
    const auto bytes = self->widget().bytes();
    const auto size = co_await sheetContentEditionReadImagePixelSize(*bytes);
    if (!self->mounted()) co_return;
    // Bytes the decoder cannot read keep the spinner; closing still works.
    if (!size) co_return;
    self->setState([&] {
      self->_pictureSize = size;
      self->_loading = false;
    });
    auto picture = co_await tk::runOnWorker([bytes] { return tk::ImageDecoder().decode("crop", *bytes); });
    // A failed decode only leaves `_picture` empty: the crop area stays, and `confirm` needs the
    // size and the rectangles, not these pixels.
    if (!self->mounted() || !picture) co_return;
    self->setState([&] { self->_picture = *picture; });
  }

  // Being mounted is not enough: a route that is completed or inactive counts as gone even if its
  // widgets are still mounted.
  bool shown() const {
    const auto route = _route.lock();
    return mounted() && (!route || (route->isActive() && !route->completed()));
  }

  // Pops this sheet only: another route on top stays.
  void popWith(std::any result) {
    const auto route = _route.lock();
    if (route && !route->isCurrent()) return;
    tk::Navigator::of(context(), true).pop(std::move(result));
  }

  void close() {
    // Ignored during a cut, so the frame's close action behaves like the disabled cancel button.
    if (_processing) return;
    popWith({});
  }

  tk::WidgetPtr content(tk::BuildContext& context) {
    if (_loading || !_pictureSize) {
      return tk::SizedBox({.height = Sheet::kLoadingHeight},
                          tk::Center(tk::CircularProgressIndicator(
                              {.strokeWidth = 2, .color = CustomTokens::iconNormal(context)})));
    }
    // Read here and captured, while the available height is known only at layout, hence the
    // LayoutBuilder.
    const auto screen = tk::MediaQuery::sizeOf(context);
    const double inset = tk::MediaQuery::paddingOf(context).bottom;
    return tk::LayoutBuilder([this, screen, inset](tk::BuildContext& context, const tk::BoxConstraints& constraints) {
      const double height = sheetContentEditionImageSheetContentHeight(constraints.maxHeight, screen.height, inset);
      return tk::SizedBox(
          {.height = height},
          tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                     {tk::Expanded(viewport()), tk::SizedBox({.height = Sheet::kActionsGap}), actions(context)}));
    });
  }

  tk::WidgetPtr viewport() {
    // Weak, so the callbacks do not hold the state alive and a late call finds nothing to update.
    auto weak = std::weak_ptr<CropSheetState>(retain(this));
    return SheetContentEditionImageCropViewport({
        .picture = _picture,
        .pictureSize = *_pictureSize,
        .cropRect = _cropRect,
        .onCropRectChanged =
            [weak](const CropRect& rect) {
              if (auto self = weak.lock(); self && self->mounted()) self->setState([&] { self->_cropRect = rect; });
            },
        // Kept without a rebuild: only the confirm action reads it.
        .onDisplayRectChanged =
            [weak](const CropRect& rect) {
              if (auto self = weak.lock()) self->_displayRect = rect;
            },
    });
  }

  tk::WidgetPtr actions(tk::BuildContext& context) {
    return tk::Row(
        {.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = Sheet::kButtonGap},
        {tk::Expanded(ClassicButton({.type = ClassicButtonType::secondary,
                                     .text = tk::tr(context, "sheet_content_edition_image_crop_cancel"),
                                     .isEnabled = !_processing,
                                     .height = Sheet::kButtonHeight,
                                     .textColor = CustomTokens::textNormal(context),
                                     .borderColor = CustomTokens::borderMedium(context),
                                     .onPressed = [this] { close(); }})),
         tk::Expanded(ClassicButton({.type = ClassicButtonType::primary,
                                     .text = tk::tr(context, widget().confirmLabelKey()),
                                     .isLoading = _processing,
                                     .isEnabled = !_processing,
                                     .height = Sheet::kButtonHeight,
                                     .onPressed = [self = retain(this)] { confirm(self).ignore(); }}))});
  }

  static tk::Future<void> confirm(std::shared_ptr<CropSheetState> self) {
    // Until the viewport has reported a non-empty display rectangle there is nothing to map the
    // crop against, so the tap is dropped.
    if (!self->_pictureSize || self->_displayRect.isEmpty() || self->_cropRect.isEmpty() || self->_processing) {
      co_return;
    }
    // Set before the await, so a second tap returns at the check above.
    self->setState([&] { self->_processing = true; });
    const auto rect = Layout::mapCropRectToImage(self->_cropRect, self->_displayRect, *self->_pictureSize);
    tl::expected<SheetContentEditionImageCropResult, std::string> result = tl::unexpected(std::string());
    try {
      // A cutter given to the widget takes precedence; the sheet opened by the function at the end
      // passes none and so uses the default cut.
      const auto& cutter = self->widget().cutter();
      result = co_await (cutter ? cutter(rect, *self->widget().bytes())
                                : sheetContentEditionCropImageBytes(rect, *self->widget().bytes()));
    } catch (const std::exception& e) {
      // A worker that threw (out of memory, say) fails the cut like any other error.
      result = tl::unexpected(std::string(e.what()));
    }
    // The sheet may have been dismissed during the cut; the result is then dropped, with no pop
    // and no banner.
    if (!self->shown()) co_return;
    // The error's text is not shown, as the banner has a fixed message. Clearing `_processing`
    // lets the user retry or cancel.
    if (!result) {
      self->setState([&] { self->_processing = false; });
      BannerManager::show(self->context(), tk::tr(self->context(), "sheet_edition_view_save_error_message"),
                          BannerType::error);
      co_return;
    }
    self->popWith(std::move(*result));
    // Runs after the pop, which may have unmounted the state, hence the check. If `popWith` did
    // nothing because another route is on top, this makes the buttons usable again.
    if (self->mounted()) self->setState([&] { self->_processing = false; });
  }

  std::weak_ptr<tk::Route> _route;
  std::optional<tk::Size> _pictureSize;
  std::shared_ptr<const tk::ImageData> _picture;
  CropRect _cropRect;
  CropRect _displayRect;
  bool _loading = true;
  bool _processing = false;
};

}  // namespace sheet_content_edition_image_crop_bottom_sheet_detail

// With 800 available and an inset of 34, the content gets 800 - 152 - 34 = 614. Unbounded on a
// screen 900 high, it starts from 810 and gets 624. With 300 available and no inset, 148 is raised
// to 160.
double sheetContentEditionImageSheetContentHeight(double availableHeight, double screenHeight, double bottomInset) {
  const double available = std::isfinite(availableHeight) ? availableHeight : screenHeight * 0.9;
  return std::max(160.0, std::min(available - 152 - bottomInset, available));
}

std::shared_ptr<tk::StateBase> SheetContentEditionImageCropBottomSheet::createState() const {
  return std::make_shared<sheet_content_edition_image_crop_bottom_sheet_detail::CropSheetState>();
}

tk::Future<std::optional<SheetContentEditionImageCropResult>> showSheetContentEditionImageCropBottomSheet(
    tk::BuildContext& context, std::vector<std::uint8_t> bytes, std::string confirmLabelKey) {
  // Keeps the top tenth of the screen clear: 90 on a screen 900 high, leaving the 810 that the
  // height helper assumes when unbounded.
  const double top = tk::MediaQuery::sizeOf(context).height * 0.1;
  // Moved once into a shared const buffer, so each run of the builder passes on the same bytes
  // without copying the picture.
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return tk::showModalBottomSheet<SheetContentEditionImageCropResult>(
      context, {.builder =
                    [shared, confirmLabelKey = std::move(confirmLabelKey), top](tk::BuildContext&) -> tk::WidgetPtr {
                      return tk::Padding(tk::EdgeInsets::only(0, top, 0, 0),
                                         SheetContentEditionImageCropBottomSheet(shared, confirmLabelKey));
                    },
                .useRootNavigator = true,
                .isScrollControlled = true,
                .backgroundColor = tk::colors::transparent,
                .enableDrag = false,
                .name = "sheetContentEditionImageCrop"});
}

}  // namespace quorvel
