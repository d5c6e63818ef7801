/*
 * Draws one picture of the gallery in a clipped, rounded box and handles its two gestures. A tap
 * opens the full screen page; a long press goes through askThenDelete, which shows the dialog and
 * calls the owner's callback only on a yes. The tile removes nothing itself: the owner decides
 * what deleting means. An empty address is drawn as broken without a network request.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_image_tile.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_full_screen_image.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_attachments_image_tile_detail {

// Used for the yes button, to set the deleting answer apart from the no button, which takes the
// normal text colour of the theme.
constexpr tk::Color kRed{0xFFEC4726};

// The padding lies inside the detector and the hit test is opaque, so a tap beside the letters,
// within 12 across or 8 up and down, counts too.
tk::WidgetPtr textButton(tk::BuildContext& context, const char* key, tk::Color color, tk::VoidCallback onTap) {
  return tk::GestureDetector(
      {.onTap = std::move(onTap), .behavior = tk::HitTestBehavior::opaque},
      tk::Padding(tk::EdgeInsets::symmetric(12, 8),
                  tk::Text(tk::tr(context, key),
                           CustomTextStyles::body({.color = color, .fontSize = BodyFontSizeHelper::M_bold}))));
}

// A plain alert: the question and two text buttons; true when the user said yes.
tk::Future<bool> confirmDelete(tk::BuildContext& context) {
  auto answer = co_await tk::showDialog<bool>(
      context, {.builder =
                    [](tk::BuildContext& dialog) {
                      // Colours, texts and the pop calls go through the dialog's own context, so
                      // the answer closes this dialog and not the page below it.
                      return tk::WidgetPtr(tk::Center(tk::Box(
                          {.width = 300,
                           .padding = tk::EdgeInsets::fromLTRB(24, 24, 12, 12),
                           .color = CustomTokens::layoutNormal(dialog),
                           .borderRadius = tk::BorderRadius::circular(16)},
                          tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                      .mainAxisSize = tk::MainAxisSize::min},
                                     {tk::Text(tk::tr(dialog, "sheet_attachments_delete_image_confirm"),
                                               CustomTextStyles::body({.color = CustomTokens::textNormal(dialog),
                                                                       .fontSize = BodyFontSizeHelper::L_bold})),
                                      tk::SizedBox({.height = 16}),
                                      // Long labels go on a second line rather than past the dialog.
                                      tk::Wrap({.alignment = tk::WrapAlignment::end},
                                               {textButton(dialog, "sheet_attachments_delete_image_no",
                                                           CustomTokens::textNormal(dialog),
                                                           [&dialog] { tk::Navigator::of(dialog).pop(false); }),
                                                textButton(dialog, "sheet_attachments_delete_image_yes", kRed,
                                                           [&dialog] { tk::Navigator::of(dialog).pop(true); })})}))));
                    },
                .name = "sheetAttachmentDelete"});
  // A dialog closed without either button gives no value, which counts as no.
  co_return answer.value_or(false);
}

// Both parameters belong to the coroutine or its caller while the dialog is open: the callback is
// taken by value, so it stays valid even if the tile is rebuilt meanwhile. An empty callback is
// skipped after the question.
tk::Future<void> askThenDelete(tk::BuildContext& context, tk::VoidCallback onDelete) {
  if (co_await confirmDelete(context) && onDelete) onDelete();
}

}  // namespace sheet_attachments_image_tile_detail

tk::WidgetPtr SheetAttachmentsImageTile::build(tk::BuildContext& context) const {
  namespace detail = sheet_attachments_image_tile_detail;
  // Read once here and copied into `broken`, which the image may call after build has returned.
  const auto deep = CustomTokens::layoutDeep(context);
  // Serves two cases: called directly when there is no address, and passed as the error builder
  // when the download fails. Both therefore look the same.
  const auto broken = [deep](tk::BuildContext& c) {
    return tk::WidgetPtr(
        tk::Box({.color = deep, .alignment = tk::Alignment::center()},
                tk::SvgPicture::asset(CustomImages::iconImage(),
                                      {.width = 24, .height = 24, .color = CustomTokens::iconSubtle(c)})));
  };
  // A path that could not be signed has no address: it shows as broken at once.
  tk::WidgetPtr image =
      _address.empty()
          ? broken(context)
          : tk::WidgetPtr(tk::Image::network(
                _address, {.width = kWidth,
                           .height = kHeight,
                           .fit = tk::BoxFit::cover,
                           .loadingBuilder =
                               [](tk::BuildContext&) {
                                 // Keeps the spinner at 20 by 20 in the middle of the tile instead
                                 // of letting it take the tile's 160 by 200.
                                 return tk::WidgetPtr(tk::Center(tk::SizedBox(
                                     {.width = 20, .height = 20}, tk::CircularProgressIndicator({.strokeWidth = 2}))));
                               },
                           .errorBuilder = broken}));
  // The handlers hold copies of the address and the delete callback, so they do not depend on this
  // widget object still existing when the gesture comes.
  return tk::GestureDetector({.onTap =
                                  [&context, address = _address] {
                                    tk::HapticFeedback::lightImpact();
                                    // A tap handler returns nothing and cannot await, so the
                                    // coroutine is spawned to run by itself.
                                    tk::spawn(SheetAttachmentsFullScreenImage::open(context, address));
                                  },
                              .onLongPress =
                                  [&context, onDelete = _onDelete] {
                                    tk::HapticFeedback::lightImpact();
                                    // The haptic tick answers the long press at once; the deletion
                                    // itself waits for the dialog.
                                    tk::spawn(detail::askThenDelete(context, onDelete));
                                  },
                              .behavior = tk::HitTestBehavior::opaque},
                             tk::Box({.width = kWidth,
                                      .height = kHeight,
                                      .border = tk::Border::all(CustomTokens::borderLow(context), 0.5),
                                      .borderRadius = tk::BorderRadius::circular(16),
                                      .clip = tk::ClipBehavior::antiAlias},
                                     std::move(image)));
}

}  // namespace quorvel
