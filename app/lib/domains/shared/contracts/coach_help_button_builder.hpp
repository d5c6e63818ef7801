#pragma once

#include <functional>

#include "app/lib/domains/shared/enums/coach.hpp"
#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/widget.hpp"

namespace quorvel {

// The coach's round portrait on a gradient with a question badge; the whole
// button runs `onTap`.
class CoachHelpButtonBuilder {
 public:
  virtual ~CoachHelpButtonBuilder() = default;
  [[nodiscard]] virtual tk::WidgetPtr coachHelpBtn(Coach coach, FolderGradient gradient,
                                                   std::function<void()> onTap) = 0;
};

}  // namespace quorvel
