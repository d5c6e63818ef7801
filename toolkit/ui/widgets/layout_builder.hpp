#pragma once

#include <functional>

#include "toolkit/ui/painting/box_constraints.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace tk {

// Builds from the space it is given. With no layout engine, the space is
// worked out from the screen size and what the ancestors fix: sizes, padding
// and safe areas, constraints; rows and columns leave their main axis open.
class LayoutBuilder final : public StatelessWidget {
 public:
  using BuildFn = std::function<WidgetPtr(BuildContext&, const BoxConstraints&)>;
  explicit LayoutBuilder(BuildFn builder) : _builder(std::move(builder)) {}
  WidgetPtr build(BuildContext& context) const override;

  // The constraints the simple box model gives at `context`'s place.
  static BoxConstraints constraintsAt(BuildContext& context);

 private:
  BuildFn _builder;
};

}  // namespace tk
