/*
 * Builds a dialog of three padded blocks, which are the title with an optional picture, the text
 * and the buttons. The isVertical option affects both the gap above the title and the arrangement
 * of the buttons, which dialogButtons works out separately. The dialog does not close itself here:
 * the buttons just receive the owner's callbacks.
 */
#include "app/lib/domains/shared/ui/components/containers/classic_dialog.hpp"

#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

// Chooses between three layouts: a row, a single centred button, or a column with confirm on top.
// The loading flag goes to the confirm button alone, in each of them. The confirmColor option is
// read in the row layout.
tk::WidgetPtr dialogButtons(tk::BuildContext& context, const ClassicDialogOptions& o) {
  if (!o.isVertical) {
    tk::WidgetList row;
    // Cancel comes first, on the left. Without it the confirm button is the row's sole child and,
    // being expanded, fills the whole width.
    if (o.cancelText) {
      row.push_back(tk::Expanded(ClassicButton({.type = ClassicButtonType::small,
                                                .text = *o.cancelText,
                                                .height = 40,
                                                .textColor = CustomTokens::textLow(context),
                                                .backgroundColor = CustomTokens::layoutNormal(context),
                                                .borderWidth = 1,
                                                .fontSize = 15,
                                                .onPressed = o.onCancel})));
    }
    ClassicButtonOptions confirm{.type = ClassicButtonType::primary,
                                 .text = o.confirmText,
                                 .isLoading = o.isLoading,
                                 .height = 40,
                                 .borderWidth = 1,
                                 .fontSize = 15,
                                 .onPressed = o.onConfirm};
    // A custom colour sets fill and border together, so no border of another colour shows around
    // the button, and the text turns white. Without one, the three fields stay unset here and the
    // button type decides.
    if (o.confirmColor) {
      confirm.textColor = tk::colors::white;
      confirm.backgroundColor = *o.confirmColor;
      confirm.borderColor = *o.confirmColor;
    }
    row.push_back(tk::Expanded(ClassicButton(std::move(confirm))));
    return tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::center, .spacing = 16}, std::move(row));
  }
  // A lone button in the vertical layout keeps its own width, unlike in the row. This return also
  // guarantees that cancelText is set when the column below dereferences it.
  if (!o.cancelText) {
    return tk::Center(ClassicButton({.type = ClassicButtonType::primary,
                                     .text = o.confirmText,
                                     .isLoading = o.isLoading,
                                     .isExpanded = false,
                                     .height = 60,
                                     .borderWidth = 1,
                                     .fontSize = 15,
                                     .onPressed = o.onConfirm}));
  }
  // The confirm button stands out by its height, 54 against 40, and its inverted colours. The
  // column stretches both buttons to the same width, 16 apart.
  return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min,
                     .spacing = 16},
                    {ClassicButton({.type = ClassicButtonType::primary,
                                    .text = o.confirmText,
                                    .isLoading = o.isLoading,
                                    .height = 54,
                                    .textColor = CustomTokens::textNormalInvert(context),
                                    .backgroundColor = CustomTokens::layoutSurfaceInvert(context),
                                    .borderColor = tk::colors::transparent,
                                    .borderWidth = 0,
                                    .fontSize = 15,
                                    .onPressed = o.onConfirm}),
                     ClassicButton({.type = ClassicButtonType::secondary,
                                    .text = *o.cancelText,
                                    .height = 40,
                                    .textColor = CustomTokens::textLow(context),
                                    .backgroundColor = CustomTokens::layoutNormal(context),
                                    .borderColor = CustomTokens::borderLower(context),
                                    .borderWidth = 1,
                                    .fontSize = 14,
                                    .onPressed = o.onCancel})});
}

}  // namespace

tk::WidgetPtr ClassicDialog::build(tk::BuildContext& context) const {
  const auto& o = _options;
  tk::WidgetList title;
  // A header widget wins over an icon; when both are given, the icon is ignored.
  if (o.header) {
    title.push_back(o.header);
  } else if (o.icon) {
    title.push_back(tk::SvgPicture::asset(*o.icon));
  }
  // The gap is added even when there is neither header nor icon. The title then starts 32 + 8 = 40
  // below the top edge in the row layout, and 32 + 32 = 64 in the vertical one.
  title.push_back(tk::SizedBox({.height = o.isVertical ? 32.0 : 8.0}));
  // Centred as a block too: a text one line long is only as wide as that line.
  title.push_back(tk::Center(tk::Text(o.title,
                                      CustomTextStyles::title({.color = CustomTokens::textNormal(context),
                                                               .fontSize = TitleFontSizeHelper::level3_extrabold}),
                                      {.textAlign = tk::TextAlign::center})));
  const tk::WidgetPtr text = tk::Center(
      tk::Text(o.text,
               CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                       .fontSize = BodyFontSizeHelper::L_medium}),
               {.textAlign = tk::TextAlign::center}));
  // Shared by the outer column and the title column. Stretching gives the blocks the full width,
  // which is why the texts need their own Center, and the minimal main size keeps the dialog as
  // high as its content.
  const auto stretched = tk::FlexOptions{.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                         .mainAxisSize = tk::MainAxisSize::min};
  // The clip cuts a header that reaches into the rounded corners. The blocks have no bottom
  // padding except the last, so each gap is set by the block below it: 16 above the text and 32
  // above the buttons.
  return tk::Box(
      {
          .constraints = {.minWidth = kMinWidth},
          .color = o.backgroundColor.value_or(CustomTokens::layoutDeep(context)),
          .borderRadius = tk::BorderRadius::circular(kRadius),
          .clip = tk::ClipBehavior::antiAlias,
      },
      tk::Column(stretched, {tk::Padding({24, 32, 24, 0}, tk::Column(stretched, std::move(title))),
                             tk::Padding({24, 16, 24, 0}, text),
                             tk::Padding({24, 32, 24, 32}, dialogButtons(context, o))}));
}

}  // namespace quorvel
