#pragma once

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetFeedbackInlineOptions {
  tk::VoidCallback onPositive;
  tk::VoidCallback onNegative;
  bool hasThumbsUp = false;  // the thumb up shows as chosen
};

// The question under a finished sheet's content: a thumb up and a thumb down.
class SheetFeedbackInline final : public tk::StatelessWidget {
 public:
  explicit SheetFeedbackInline(SheetFeedbackInlineOptions options) : _options(std::move(options)) {}
  const SheetFeedbackInlineOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  SheetFeedbackInlineOptions _options;
};

}  // namespace quorvel
