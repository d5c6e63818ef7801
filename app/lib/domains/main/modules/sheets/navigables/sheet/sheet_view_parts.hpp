#pragma once

#include <functional>

#include "toolkit/ui/widget.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

class ReviewSheet;

// The views around the sheet's content that the screen places but does not
// make: the options sheet of the header's menu, the attachments under the
// content, the inline feedback panel and the quiz call-to-action. Each empty
// one leaves its place empty.
struct SheetViewParts {
  // Opens the options sheet of `sheet`; `onClose` leaves the sheet screen,
  // `onOpenPdf` switches it to the PDF export.
  std::function<void(tk::BuildContext& context, const ReviewSheet& sheet, std::function<void()> onClose,
                     std::function<void()> onOpenPdf)>
      openOptionsSheet;
  std::function<tk::WidgetPtr(const ReviewSheet& sheet)> attachments;
  std::function<tk::WidgetPtr(std::function<void()> onPositive, std::function<void()> onNegative, bool hasThumbsUp)>
      feedbackInline;
  std::function<tk::WidgetPtr(const ReviewSheet& sheet)> quizCta;

  // The app's own: the options sheet, attachments, feedback panel and quiz
  // call-to-action of the sheet module.
  static SheetViewParts standard();
  // The parts provided above `context`, else the standard ones.
  static SheetViewParts of(tk::BuildContext& context);
};

}  // namespace quorvel
