#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The small chapter badge that stands for the chapter level in the insert
// menu and in the section style sheet: a lilac pill with the chapter arrow
// and "Chap", in fixed colours whatever the theme.
class SheetContentEditionInsertChapterPreview final : public tk::StatelessWidget {
 public:
  static constexpr double kHeight = 20.874;
  static constexpr double kArrowSize = 10.437;

  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
