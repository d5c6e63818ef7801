#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The blockquote card: a heart, then the child, on a bordered surface turned
// by -2.5° about its centre.
class SheetContentBlockquote final : public tk::StatelessWidget {
 public:
  static constexpr double kTilt = -0.04363323129985824;  // radians

  explicit SheetContentBlockquote(tk::WidgetPtr child) : _child(std::move(child)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  tk::WidgetPtr _child;
};

}  // namespace quorvel
