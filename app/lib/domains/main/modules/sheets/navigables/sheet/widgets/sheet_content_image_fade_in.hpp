#pragma once

#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// An editor image inside a 350 ms opacity animation that starts at full
// opacity, so the image shows at once and never flickers when rebuilt.
class SheetContentImageFadeIn final : public tk::StatefulWidget {
 public:
  explicit SheetContentImageFadeIn(tk::WidgetPtr child) : _child(std::move(child)) {}
  const tk::WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  tk::WidgetPtr _child;
};

}  // namespace quorvel
