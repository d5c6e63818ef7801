#pragma once

namespace quorvel {

// The screen an action was started from, as far as the data layer needs it:
// whether it is still shown once the action's waits are over.
class ViewContext {
 public:
  virtual ~ViewContext() = default;
  [[nodiscard]] virtual bool mounted() const = 0;
};

}  // namespace quorvel
