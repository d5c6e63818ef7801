/*
 * Draws the crop area and turns drags into new crop rectangles. Each layout fits the picture into
 * the space it gets, reports that display rectangle if it changed, and stacks picture, dimming
 * overlay, move layer and corner handles in that order. The crop rectangle itself belongs to the
 * owner: drags only report a new one through onCropRectChanged, and it shows once the owner passes
 * it back in the options. While the owner has none, an initial one is drawn at once and reported
 * after the frame.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_viewport.hpp"

#include <array>
#include <utility>

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/custom_paint.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

namespace sheet_content_edition_image_crop_viewport_detail {

using Corner = SheetContentEditionImageCropCorner;
using CropRect = SheetContentEditionImageCropRect;
using Layout = SheetContentEditionImageCropLayout;

constexpr std::array kCorners{Corner::topLeft, Corner::topRight, Corner::bottomLeft, Corner::bottomRight};

tk::Offset cornerOf(const CropRect& rect, Corner corner) {
  switch (corner) {
    case Corner::topLeft:
      return {rect.left, rect.top};
    case Corner::topRight:
      return {rect.right, rect.top};
    case Corner::bottomLeft:
      return {rect.left, rect.bottom};
    case Corner::bottomRight:
      break;
  }
  return {rect.right, rect.bottom};
}

// Paints from the values given at construction alone, so a changed crop needs a new painter.
class OverlayPainter final : public tk::CustomPainter {
 public:
  OverlayPainter(CropRect rect, tk::Color dim) : _rect(rect), _dim(dim) {}

  void paint(tk::Canvas& canvas, tk::Size size) const override {
    using Overlay = SheetContentEditionImageCropOverlay;
    const tk::RRect hole{_rect.toRect(), tk::BorderRadius::circular(Overlay::kHoleRadius)};
    tk::Path surround;
    // Under the even-odd rule a point inside the crop lies in both shapes and stays unfilled, so
    // the dimming covers only what is around it.
    surround.evenOdd = true;
    surround.addRect(tk::Rect::fromLTWH(0, 0, size.width, size.height)).addRRect(hole);
    canvas.drawPath(surround, {.color = _dim});
    // A path of its own, so the stroke follows the crop and not the area's outer edge as well.
    tk::Path outline;
    outline.addRRect(hole);
    canvas.drawPath(outline,
                    {.color = tk::colors::white, .style = tk::PaintingStyle::stroke, .strokeWidth = Overlay::kOutlineWidth});
  }

  bool shouldRepaint(const tk::CustomPainter& oldPainter) const override {
    // The cast relies on the old painter being an OverlayPainter too.
    const auto& old = static_cast<const OverlayPainter&>(oldPainter);
    return old._rect != _rect || old._dim != _dim;
  }

 private:
  CropRect _rect;
  tk::Color _dim;
};

// Keeps only what the options can't tell it: where the picture was last drawn and whether the
// initial rectangle is waiting to be reported.
class ViewportState final : public tk::State<SheetContentEditionImageCropViewport> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    return tk::Column(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
        {tk::Text(tk::tr(context, "sheet_content_edition_image_crop_hint"),
                  CustomTextStyles::body(
                      {.color = CustomTokens::textModerate(context), .fontSize = BodyFontSizeHelper::S_medium})),
         tk::SizedBox({.height = SheetContentEditionImageCropViewport::kHintGap}),
         tk::Expanded(tk::ClipRRect(
             tk::BorderRadius::circular(SheetContentEditionImageCropViewport::kAreaRadius),
             tk::Box({.color = CustomTokens::layoutDeep(context)},
                     tk::LayoutBuilder([this](tk::BuildContext&, const tk::BoxConstraints& constraints) {
                       return area({constraints.maxWidth, constraints.maxHeight});
                     }))))});
  }

 private:
  tk::WidgetPtr area(tk::Size size) {
    const auto& options = widget().options();
    const auto display = Layout::computeDisplayRect(options.pictureSize, size);
    // Reports only a change, so rebuilding at the same size stays silent. The field starts as the
    // zero rectangle, so a first layout without a usable size reports nothing either. It is stored
    // before the callback runs.
    if (display != _lastDisplay) {
      _lastDisplay = display;
      if (options.onDisplayRectChanged) options.onDisplayRectChanged(display);
    }
    if (options.cropRect.isEmpty() && !display.isEmpty()) placeInitialRectAfterFrame();
    // The same initial rectangle that is reported after the frame, so the crop does not jump when
    // the owner takes it over.
    const auto crop = options.cropRect.isEmpty() ? Layout::initialCropRect(display) : options.cropRect;

    tk::WidgetList layers;
    if (options.picture) {
      // The display rectangle already has the proportions of pictureSize, so filling it does not
      // distort a picture of that shape.
      layers.push_back(tk::Positioned(
          {.left = display.left, .top = display.top, .width = display.width(), .height = display.height()},
          tk::RawImage({.source = {tk::ImageSourceKind::file, "crop"},
                        .look = {.width = display.width(), .height = display.height(), .fit = tk::BoxFit::fill},
                        .status = tk::ImageStatus::loaded,
                        .data = options.picture},
                       nullptr, {})));
    }
    layers.push_back(tk::Positioned::fill(SheetContentEditionImageCropOverlay(size, crop)));
    // Goes in before the handles, whose touch targets reach 22 into the crop rectangle at each
    // corner.
    layers.push_back(tk::Positioned(
        {.left = crop.left, .top = crop.top, .width = crop.width(), .height = crop.height()},
        tk::GestureDetector({.onPanUpdate =
                                 [this, crop](const tk::DragUpdateDetails& details) {
                                   // Starts from the widget's present rectangle; the one captured
                                   // at layout is only the fallback while the widget has none.
                                   update(Layout::moveCropRect(_lastDisplay, current(crop), details.delta));
                                 },
                             .behavior = tk::HitTestBehavior::opaque},
                            nullptr)));
    for (const auto corner : kCorners) {
      const auto at = cornerOf(crop, corner);
      // Half of 44 is 22, so a corner at (100, 50) puts the target's top left at (78, 28).
      constexpr double kHalf = SheetContentEditionImageCropHandle::kTouchSize / 2;
      layers.push_back(tk::Positioned(
          {.left = at.dx - kHalf,
           .top = at.dy - kHalf,
           .width = SheetContentEditionImageCropHandle::kTouchSize,
           .height = SheetContentEditionImageCropHandle::kTouchSize},
          SheetContentEditionImageCropHandle(corner, [this, corner, crop](tk::Offset delta) {
            update(Layout::resizeCropRectFromCorner(_lastDisplay, corner, current(crop), delta));
          })));
    }
    // Handles on a corner at the picture's edge may stick out of the stack, so the stack itself
    // does not clip them; the rounded clip around the area still applies.
    return tk::Stack({.clip = tk::ClipBehavior::none}, std::move(layers));
  }

  // The rectangle a drag starts from: the sheet's, once it has one.
  CropRect current(const CropRect& drawn) const {
    const auto& rect = widget().options().cropRect;
    return rect.isEmpty() ? drawn : rect;
  }

  // The way out for both kinds of drag. It changes no state here, and without a drawn picture
  // there are no bounds to keep to, so the drag is dropped.
  void update(const CropRect& rect) {
    if (_lastDisplay.isEmpty()) return;
    if (const auto& report = widget().options().onCropRectChanged) report(Layout::clampCropRect(_lastDisplay, rect));
  }

  // The flag lets one callback wait at a time, however many layouts run before the frame ends.
  void placeInitialRectAfterFrame() {
    if (_initialPending) return;
    _initialPending = true;
    // The callback holds the state weakly, so waiting for the frame does not keep a closed
    // viewport alive.
    context().binding().addPostFrameCallback([weak = weak_from_this()](tk::Duration) {
      auto self = std::static_pointer_cast<ViewportState>(weak.lock());
      if (!self || !self->mounted()) return;
      // Cleared before the checks below, so a later layout can ask again if the rectangle is still
      // empty.
      self->_initialPending = false;
      const auto& options = self->widget().options();
      // Looks again because the owner may have set a rectangle since the layout; the display
      // rectangle is also read now, not captured then.
      if (!options.cropRect.isEmpty() || self->_lastDisplay.isEmpty()) return;
      if (options.onCropRectChanged) options.onCropRectChanged(Layout::initialCropRect(self->_lastDisplay));
    });
  }

  // The bounds for drags; the zero rectangle until a layout finds a usable size.
  CropRect _lastDisplay;
  bool _initialPending = false;
};

}  // namespace sheet_content_edition_image_crop_viewport_detail

std::shared_ptr<tk::StateBase> SheetContentEditionImageCropViewport::createState() const {
  return std::make_shared<sheet_content_edition_image_crop_viewport_detail::ViewportState>();
}

tk::WidgetPtr SheetContentEditionImageCropHandle::build(tk::BuildContext& context) const {
  // The dot is 16 wide in a 44 target, which leaves 14 on each side; the opaque behavior lets a
  // drag start on that empty margin too.
  return tk::GestureDetector(
      {.onPanUpdate = [onDrag = _onDrag](const tk::DragUpdateDetails& details) { onDrag(details.delta); },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Center(tk::Box({.width = kDotSize,
                          .height = kDotSize,
                          .color = CustomTokens::layoutSurfaceHigh(context),
                          .border = tk::Border::all(CustomTokens::borderModerate(context)),
                          .shadows = {{.color = tk::colors::black.withOpacity(0.2), .offset = {0, 2}, .blurRadius = 4}},
                          .shape = tk::BoxShape::circle})));
}

tk::WidgetPtr SheetContentEditionImageCropOverlay::build(tk::BuildContext&) const {
  namespace detail = sheet_content_edition_image_crop_viewport_detail;
  // The overlay covers the whole area, so it must let pointers through to whatever lies under it.
  return tk::IgnorePointer(
      true, tk::CustomPaint({.painter = std::make_shared<detail::OverlayPainter>(
                                 _cropRect, tk::colors::black.withOpacity(kDimOpacity)),
                             .size = _areaSize}));
}

}  // namespace quorvel
