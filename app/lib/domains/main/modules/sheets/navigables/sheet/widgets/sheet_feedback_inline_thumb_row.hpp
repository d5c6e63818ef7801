#pragma once

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_feedback_inline.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The two round thumbs of the inline feedback panel; only the thumb up can
// show as chosen.
class SheetFeedbackInlineThumbRow final : public tk::StatelessWidget {
 public:
  static constexpr double kDiameter = 56;
  explicit SheetFeedbackInlineThumbRow(SheetFeedbackInlineOptions options) : _options(std::move(options)) {}
  const SheetFeedbackInlineOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetFeedbackInlineOptions _options;
};

}  // namespace quorvel
