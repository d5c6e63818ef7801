/*
 * Wraps the child in an implicit opacity animation whose target lives in the state and is the same
 * at every build, so a rebuild gives the animation no change to run.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_fade_in.hpp"

#include <chrono>

#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/implicit_animations.hpp"

namespace quorvel {

namespace sheet_content_image_fade_in_detail {

class SheetContentImageFadeInState final : public tk::State<SheetContentImageFadeIn> {
 protected:
  tk::WidgetPtr build(tk::BuildContext&) override {
    // The child is read from the current widget at each build, so a new child shows without the
    // state being recreated.
    return tk::AnimatedOpacity(
        _opacity, {.duration = std::chrono::milliseconds(350), .curve = tk::Curves::easeOutCubic}, widget().child());
  }

 private:
  double _opacity = 1;
};

}  // namespace sheet_content_image_fade_in_detail

std::shared_ptr<tk::StateBase> SheetContentImageFadeIn::createState() const {
  return std::make_shared<sheet_content_image_fade_in_detail::SheetContentImageFadeInState>();
}

}  // namespace quorvel
