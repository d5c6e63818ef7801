#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The question of the inline feedback panel.
class SheetFeedbackInlineHeader final : public tk::StatelessWidget {
 public:
  static constexpr const char* kQuestionKey = "sheet_feedback_panel_question";
  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
