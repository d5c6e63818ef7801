#pragma once

#include <functional>
#include <memory>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_layout.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace tk {
struct ImageData;
}

namespace quorvel {

// The crop area: the picture fitted in it, the dimmed surround, the crop
// rectangle that a drag moves and four corner handles that resize it. It
// reports where the picture is drawn after each layout that moves it, and every
// new crop rectangle, already kept inside the picture.
class SheetContentEditionImageCropViewport final : public tk::StatefulWidget {
 public:
  using CropRect = SheetContentEditionImageCropRect;

  static constexpr double kAreaRadius = 16;
  static constexpr double kHintGap = 12;

  struct Options {
    std::shared_ptr<const tk::ImageData> picture;  // none while it decodes
    tk::Size pictureSize;
    CropRect cropRect;  // empty until the first layout has placed the initial one
    std::function<void(const CropRect&)> onCropRectChanged;
    std::function<void(const CropRect&)> onDisplayRectChanged;
  };

  explicit SheetContentEditionImageCropViewport(Options options) : _options(std::move(options)) {}
  const Options& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  Options _options;
};

// One corner's 44 × 44 touch target, centred on that corner of the crop rectangle.
class SheetContentEditionImageCropHandle final : public tk::StatelessWidget {
 public:
  static constexpr double kTouchSize = 44;
  static constexpr double kDotSize = 16;

  SheetContentEditionImageCropHandle(SheetContentEditionImageCropCorner corner, std::function<void(tk::Offset)> onDrag)
      : _corner(corner), _onDrag(std::move(onDrag)) {}
  SheetContentEditionImageCropCorner corner() const noexcept { return _corner; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetContentEditionImageCropCorner _corner;
  std::function<void(tk::Offset)> _onDrag;
};

// Dims the area around the crop rectangle and outlines it in white.
class SheetContentEditionImageCropOverlay final : public tk::StatelessWidget {
 public:
  static constexpr double kHoleRadius = 8;
  static constexpr double kDimOpacity = 0.45;
  static constexpr double kOutlineWidth = 2;

  SheetContentEditionImageCropOverlay(tk::Size areaSize, SheetContentEditionImageCropRect cropRect)
      : _areaSize(areaSize), _cropRect(cropRect) {}
  const SheetContentEditionImageCropRect& cropRect() const noexcept { return _cropRect; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  tk::Size _areaSize;
  SheetContentEditionImageCropRect _cropRect;
};

}  // namespace quorvel
