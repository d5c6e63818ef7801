/*
 * Fills the slots of SheetViewParts with the sheet module's own widgets and picks which set a
 * screen gets. A set provided above the context wins; otherwise the standard set is built afresh
 * on each call. The standard lambdas capture nothing, so what they show comes from their arguments
 * alone.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view_parts.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_feedback_inline.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_quizz_cta.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/ui/build_context.hpp"

namespace quorvel {

SheetViewParts SheetViewParts::standard() {
  return {
      .openOptionsSheet =
          [](tk::BuildContext& context, const ReviewSheet& sheet, std::function<void()> onClose,
             std::function<void()> onOpenPdf) {
            // The slot returns void, so the work of showing the options sheet goes to tk::spawn
            // and no result reaches the caller. Both callbacks are moved into the options, as the
            // lambda owns them by value.
            tk::spawn(SheetBottomSheet::show(context, {.sheet = sheet,
                                                       .origin = SheetBottomSheetOrigin::sheetHeader,
                                                       .onClose = std::move(onClose),
                                                       .onOpenPdf = std::move(onOpenPdf)}));
          },
      .attachments = [](const ReviewSheet& sheet) -> tk::WidgetPtr { return SheetAttachments(sheet); },
      .feedbackInline = [](std::function<void()> onPositive, std::function<void()> onNegative,
                           bool hasThumbsUp) -> tk::WidgetPtr {
        return SheetFeedbackInline(
            {.onPositive = std::move(onPositive), .onNegative = std::move(onNegative), .hasThumbsUp = hasThumbsUp});
      },
      .quizCta = [](const ReviewSheet& sheet) -> tk::WidgetPtr { return SheetQuizzCta(sheet); },
  };
}

SheetViewParts SheetViewParts::of(tk::BuildContext& context) {
  // A provided set replaces the standard one whole: a slot left empty in it stays empty and is not
  // filled from standard(). The result is a copy, so callers hold no pointer into the provider.
  if (const auto* provided = context.maybeRead<SheetViewParts>()) return *provided;
  return standard();
}

}  // namespace quorvel
