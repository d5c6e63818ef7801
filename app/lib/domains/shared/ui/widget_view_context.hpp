#pragma once

#include <memory>

#include "app/lib/domains/shared/contracts/view_context.hpp"

namespace tk {
class BuildContext;
class StateBase;
}  // namespace tk

namespace quorvel {

// A screen's state as the data layer sees it: it may be closed while an
// action waits, and then nothing is shown on its behalf.
class WidgetViewContext final : public ViewContext {
 public:
  explicit WidgetViewContext(tk::StateBase& state);
  [[nodiscard]] bool mounted() const override;
  // The state's place in the tree while it is mounted, else null.
  [[nodiscard]] tk::BuildContext* context() const;

 private:
  std::weak_ptr<tk::StateBase> _state;
};

}  // namespace quorvel
