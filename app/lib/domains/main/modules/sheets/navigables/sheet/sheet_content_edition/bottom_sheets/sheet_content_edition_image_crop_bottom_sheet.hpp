#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_result.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// Opens the crop sheet over the root navigator for a picture's bytes; it
// cannot be dragged away. The result is the cut picture, or none when the sheet
// closed without confirming (cancel, close, a tap on the barrier).
tk::Future<std::optional<SheetContentEditionImageCropResult>> showSheetContentEditionImageCropBottomSheet(
    tk::BuildContext& context, std::vector<std::uint8_t> bytes,
    std::string confirmLabelKey = "sheet_content_edition_image_crop_insert");

// The content height shared by the crop and resize sheets: what the sheet may
// take (0.9 of the screen when unbounded) less 152 and the bottom inset, kept
// between 160 and that.
double sheetContentEditionImageSheetContentHeight(double availableHeight, double screenHeight, double bottomInset);

// The crop sheet in its floating frame: a spinner while the picture's size is
// read, then the crop area and the cancel and confirm buttons. The cut runs on
// a worker with the confirm button spinning; a failed cut shows the error
// banner and leaves the sheet usable.
class SheetContentEditionImageCropBottomSheet final : public tk::StatefulWidget {
 public:
  static constexpr const char* kTitleKey = "sheet_content_edition_image_crop_title";
  static constexpr double kLoadingHeight = 240;
  static constexpr double kActionsGap = 24;
  static constexpr double kButtonHeight = 48;
  static constexpr double kButtonGap = 12;

  // What makes the cut; `sheetContentEditionCropImageBytes` unless given.
  using Cutter = std::function<tk::Future<tl::expected<SheetContentEditionImageCropResult, std::string>>(
      SheetContentEditionImageCropRect, std::vector<std::uint8_t>)>;

  SheetContentEditionImageCropBottomSheet(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                          std::string confirmLabelKey, Cutter cutter = {})
      : _bytes(std::move(bytes)), _confirmLabelKey(std::move(confirmLabelKey)), _cutter(std::move(cutter)) {}
  const std::shared_ptr<const std::vector<std::uint8_t>>& bytes() const noexcept { return _bytes; }
  const std::string& confirmLabelKey() const noexcept { return _confirmLabelKey; }
  const Cutter& cutter() const noexcept { return _cutter; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> _bytes;
  std::string _confirmLabelKey;
  Cutter _cutter;
};

}  // namespace quorvel
