#pragma once

#include <memory>

#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The screen after a thumb down on the selected sheet: reasons to pick, a
// free text, and a send that records the feedback and asks the backend to
// regenerate the content with it. Reads the sheets, user and realtime
// managers and the two feedback repositories from the view tree.
class SheetFeedbackDetailsView final : public tk::StatefulWidget {
 public:
  static constexpr const char* kSentEvent = "sheet_feedback_sent";
  SheetFeedbackDetailsView() = default;
  std::shared_ptr<tk::StateBase> createState() const override;
};

}  // namespace quorvel
