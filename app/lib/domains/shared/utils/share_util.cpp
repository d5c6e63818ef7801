/*
 * Tries the laid-out box of the context first and falls back to the middle of the screen, so the
 * result has a positive width and height either way.
 */
#include "app/lib/domains/shared/utils/share_util.hpp"

#include "toolkit/ui/element.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

tk::Rect ShareUtil::shareOrigin(tk::BuildContext& context) {
  if (context.mounted()) {
    if (auto* node = context.element().renderObject(); node != nullptr && node->hasSize()) {
      const auto box = node->rectInView();
      if (box.width > 0 && box.height > 0) return box;
    }
  }
  tk::Offset centre{0.5, 0.5};
  if (const auto* binding = tk::WidgetsBinding::instanceOrNull()) {
    // The metrics hold the screen's logical size (physical pixels over the ratio).
    const auto screen = binding->metrics().size;
    if (screen.width > 0 && screen.height > 0) centre = {screen.width / 2, screen.height / 2};
  }
  // A radius of 0.5 gives the 1 × 1 square: a 400 × 800 screen yields left 199.5, top 399.5.
  return tk::Rect::fromCircle(centre, 0.5);
}

}  // namespace quorvel
