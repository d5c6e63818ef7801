/*
 * Works out an image's size before its address is known, then leaves the address lookup to
 * `SheetContentStorageNetworkImage`. Both builders passed to it use the same size and placement,
 * so the layout does not jump when the image replaces the placeholder.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_image.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_fit_width_network_image.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_display_dimensions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_loading_placeholder.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_storage_network_image.hpp"
#include "app/lib/domains/shared/ui/layout/app_layout.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentMarkdownImage::build(tk::BuildContext& context) const {
  const auto reference = SheetContentSheetImageStorage::parseMarkdownImageHref(_reference);
  const auto width = reference.width ? reference.width : _width;
  // A width in the reference also rules out the given height, so a pair from two sources cannot
  // distort the image. With a reference width of 200 and no height, a given 300 by 150 yields
  // width 200 and no height.
  const auto height = reference.width || reference.height ? reference.height : _height;
  const auto display =
      sheetContentImageResolveDisplayDimensions(height, width, AppLayout::columnWidth(context) - kColumnMargins);
  const double ratio = sheetContentMarkdownImageAspectRatio(display);
  const double displayWidth = display.width;
  auto placed = [](tk::WidgetPtr child) {
    return tk::WidgetPtr(tk::Align({.alignment = tk::Alignment::centerLeft(), .widthFactor = 1.0},
                                   tk::Padding(tk::EdgeInsets::only(0, 0, 0, 8), std::move(child))));
  };
  // The builders run after this method has returned, so they capture their values by copy.
  return SheetContentStorageNetworkImage(
      _resolver, reference.path,
      [placed, displayWidth, ratio](tk::BuildContext&, const std::string& address) {
        return placed(SheetContentFitWidthNetworkImage(address, displayWidth, ratio, false));
      },
      [placed, displayWidth, ratio](tk::BuildContext&) {
        // The height follows from width and ratio: 280 wide at 4/3 gives 210.
        return placed(tk::SizedBox({.width = displayWidth},
                                   tk::AspectRatio(ratio, SheetContentImageLoadingPlaceholder(displayWidth, displayWidth / ratio))));
      });
}

}  // namespace quorvel
