#pragma once

#include <optional>
#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_image_reference.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// Opens the resize sheet over the root navigator for the image at `address`
// (a display address), shown `currentWidth` wide. The result is the chosen
// expected size, or none when the sheet closed without applying.
tk::Future<std::optional<SheetContentImageExpectedSize>> showSheetContentEditionImageResizeBottomSheet(
    tk::BuildContext& context, std::string address, double aspectRatio, double currentWidth, double maxWidth);

// The resize sheet in its floating frame: a preview of the image at the chosen
// width, a slider from 80 to the maximum width with its "<n> px" label, and the
// cancel and apply buttons. The height follows the aspect ratio, or 3/4 of the
// width when the ratio is unknown.
class SheetContentEditionImageResizeBottomSheet final : public tk::StatefulWidget {
 public:
  static constexpr const char* kTitleKey = "sheet_content_edition_image_resize_title";
  static constexpr double kMinWidth = 80;
  static constexpr double kGap = 24;
  static constexpr double kButtonHeight = 48;
  static constexpr double kButtonGap = 12;

  SheetContentEditionImageResizeBottomSheet(std::string address, double currentWidth, double aspectRatio,
                                            double maxWidth)
      : _address(std::move(address)), _currentWidth(currentWidth), _aspectRatio(aspectRatio), _maxWidth(maxWidth) {}
  const std::string& address() const noexcept { return _address; }
  double currentWidth() const noexcept { return _currentWidth; }
  double aspectRatio() const noexcept { return _aspectRatio; }
  // Never under the minimum width, so that the slider's range is never reversed.
  double maxWidth() const noexcept { return _maxWidth > kMinWidth ? _maxWidth : kMinWidth; }
  std::shared_ptr<tk::StateBase> createState() const override;

  // The preview's largest height for a content height: 180 less, kept between 80 and 320.
  static double maxPreviewHeight(double contentHeight);

 private:
  std::string _address;
  double _currentWidth;
  double _aspectRatio;
  double _maxWidth;
};

}  // namespace quorvel
