/*
 * Lets the user pick a new width for an image with a slider, with a live preview, and hands back
 * the chosen size. The show function opens the sheet with the current width, the aspect ratio and
 * the largest width. The state keeps a single value, the chosen width; the height is derived from
 * it for both the preview and the result. Apply pops the sheet with the rounded size, while cancel
 * and close pop it without a value.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_resize_bottom_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/controls.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_content_edition_image_resize_bottom_sheet_detail {

using Sheet = SheetContentEditionImageResizeBottomSheet;

constexpr double kPreviewPadding = 16;
constexpr double kPreviewRadius = 16;

// Holds the choice until Apply; nothing is reported to the caller while the slider moves.
class ResizeSheetState final : public tk::State<Sheet> {
 protected:
  // An image outside the slider's range starts at the nearer end. std::clamp needs maxWidth to be
  // no smaller than kMinWidth.
  void initState() override { _previewWidth = std::clamp(widget().currentWidth(), Sheet::kMinWidth, widget().maxWidth()); }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto screen = tk::MediaQuery::sizeOf(context);
    const double inset = tk::MediaQuery::paddingOf(context).bottom;
    // The inner builder has a context parameter of the same name; this pointer keeps the sheet's
    // own context for the close button.
    auto* element = &context;
    return SheetContentEditionCraftBottomSheet(
        Sheet::kTitleKey, [element] { tk::Navigator::of(*element, true).pop(); },
        tk::LayoutBuilder([this, screen, inset](tk::BuildContext& context, const tk::BoxConstraints& constraints) {
          const double contentHeight =
              sheetContentEditionImageSheetContentHeight(constraints.maxHeight, screen.height, inset);
          // The height is a cap, not a fixed size: short content shrinks the sheet, and tall
          // content scrolls. The actions sit outside the scroll view, so the buttons stay in view
          // whatever the scroll position.
          return tk::ConstrainedBox(
              tk::BoxConstraints{.maxHeight = contentHeight},
              tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                         {tk::Flexible({.fit = tk::FlexFit::loose},
                                       tk::SingleChildScrollView(tk::Column(
                                           {.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                                           {preview(context, Sheet::maxPreviewHeight(contentHeight)),
                                            tk::SizedBox({.height = Sheet::kGap}), controls(context)}))),
                          tk::SizedBox({.height = Sheet::kGap}), actions(context)}));
        }));
  }

 private:
  double previewHeight() const {
    // The ratio is width over height: 400 wide at ratio 2 gives 200. A ratio of zero or less can't
    // be divided by meaningfully, so 4:3 is assumed and 400 gives 300.
    const double ratio = widget().aspectRatio();
    return ratio > 0 ? _previewWidth / ratio : _previewWidth * 0.75;
  }

  tk::WidgetPtr preview(tk::BuildContext& context, double maxHeight) {
    double width = _previewWidth;
    double height = previewHeight();
    // Shrinks only these local values to fit, so the chosen width is untouched. At 600 × 400 with
    // a limit of 320 the factor is 0.8, which gives 480 × 320. The width has to be scaled first,
    // because the factor needs the old height.
    if (height > maxHeight) {
      width *= maxHeight / height;
      height = maxHeight;
    }
    auto broken = [](tk::BuildContext& c) {
      return tk::WidgetPtr(tk::Center(tk::Icon("broken_image", {.size = 24, .color = CustomTokens::iconSubtle(c)})));
    };
    // The limit includes the padding on both sides: a picture limit of 320 allows a box of 352, so
    // the padding takes no room from the picture.
    return tk::Box({.constraints = tk::BoxConstraints{.maxHeight = maxHeight + 2 * kPreviewPadding},
                    .padding = tk::EdgeInsets::all(kPreviewPadding),
                    .color = CustomTokens::layoutDeep(context),
                    .border = tk::Border::all(CustomTokens::borderLow(context)),
                    .borderRadius = tk::BorderRadius::circular(kPreviewRadius),
                    .alignment = tk::Alignment::center()},
                   tk::Image::network(widget().address(), {.width = width,
                                                           .height = height,
                                                           .fit = tk::BoxFit::contain,
                                                           .errorBuilder = broken}));
  }

  tk::WidgetPtr controls(tk::BuildContext& context) {
    // Read again on each build and used to clamp the slider's value, so that value stays in range
    // even if the widget is rebuilt with a smaller maxWidth.
    const double max = widget().maxWidth();
    const auto hintStyle =
        CustomTextStyles::body({.color = CustomTokens::textModerate(context), .fontSize = BodyFontSizeHelper::S_medium});
    const auto labelStyle =
        CustomTextStyles::body({.color = CustomTokens::textLow(context), .fontSize = BodyFontSizeHelper::S_medium});
    // Moving the slider goes through setState, so the preview's size and the label in whole pixels
    // follow every step. The stored width keeps its fraction.
    return tk::Column(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
        {tk::Text(tk::tr(context, "sheet_content_edition_image_resize_hint"), hintStyle),
         tk::SizedBox({.height = 12}),
         tk::Slider({.value = std::clamp(_previewWidth, Sheet::kMinWidth, max),
                     .min = Sheet::kMinWidth,
                     .max = max,
                     .onChanged = [this](double value) { setState([&] { _previewWidth = value; }); },
                     .trackHeight = 4}),
         tk::Text(std::to_string(std::lround(_previewWidth)) + " px", labelStyle,
                  {.textAlign = tk::TextAlign::center})});
  }

  tk::WidgetPtr actions(tk::BuildContext& context) {
    auto* element = &context;
    return tk::Row(
        {.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = Sheet::kButtonGap},
        {tk::Expanded(ClassicButton({.type = ClassicButtonType::secondary,
                                     .text = tk::tr(context, "sheet_content_edition_image_resize_cancel"),
                                     .height = Sheet::kButtonHeight,
                                     .textColor = CustomTokens::textNormal(context),
                                     .borderColor = CustomTokens::borderMedium(context),
                                     .onPressed = [element] { tk::Navigator::of(*element, true).pop(); }})),
         tk::Expanded(ClassicButton({.type = ClassicButtonType::primary,
                                     .text = tk::tr(context, "sheet_content_edition_image_resize_apply"),
                                     .height = Sheet::kButtonHeight,
                                     .onPressed = [this, element] {
                                       // Returns the chosen size, not the preview's shrunken one.
                                       // Both sides are rounded from the unrounded width: 333.4 at
                                       // ratio 1.5 gives 333 × 222.
                                       tk::Navigator::of(*element, true)
                                           .pop(SheetContentImageExpectedSize{
                                               static_cast<int>(std::lround(_previewWidth)),
                                               static_cast<int>(std::lround(previewHeight()))});
                                     }}))});
  }

  // The chosen width, set from the widget in initState before the first build.
  double _previewWidth = 0;
};

}  // namespace sheet_content_edition_image_resize_bottom_sheet_detail

double SheetContentEditionImageResizeBottomSheet::maxPreviewHeight(double contentHeight) {
  // Leaves 180 of the content height for the rest, within limits: 400 gives 220, 600 would give
  // 420 and is held at 320, and 200 would give 20 and is raised to 80.
  return std::clamp(contentHeight - 180, 80.0, 320.0);
}

std::shared_ptr<tk::StateBase> SheetContentEditionImageResizeBottomSheet::createState() const {
  return std::make_shared<sheet_content_edition_image_resize_bottom_sheet_detail::ResizeSheetState>();
}

tk::Future<std::optional<SheetContentImageExpectedSize>> showSheetContentEditionImageResizeBottomSheet(
    tk::BuildContext& context, std::string address, double aspectRatio, double currentWidth, double maxWidth) {
  // A tenth of the screen's height stays free above the sheet, 80 on a screen 800 high. It is
  // worked out here and captured, so the builder does not need the caller's context.
  const double top = tk::MediaQuery::sizeOf(context).height * 0.1;
  // The type given here has to match what Apply pops. The builder captures its values by copy
  // because it can run after this function has returned.
  return tk::showModalBottomSheet<SheetContentImageExpectedSize>(
      context, {.builder = [address = std::move(address), aspectRatio, currentWidth, maxWidth,
                            top](tk::BuildContext&) -> tk::WidgetPtr {
                  // The constructor takes the current width before the aspect ratio, the other way
                  // round from this function. All three numbers are doubles, so the compiler would
                  // not notice a swap.
                  return tk::Padding(tk::EdgeInsets::only(0, top, 0, 0),
                                     SheetContentEditionImageResizeBottomSheet(address, currentWidth, aspectRatio,
                                                                               maxWidth));
                },
                .useRootNavigator = true,
                .isScrollControlled = true,
                .backgroundColor = tk::colors::transparent,
                .name = "sheetContentEditionImageResize"});
}

}  // namespace quorvel
