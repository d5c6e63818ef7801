#include "app/lib/domains/shared/ui/components/options_selector/options_selector_controller.hpp"

#include <utility>

namespace quorvel {

void OptionsSelectorController::reset() const {
  if (!_reset) return;
  // A copy: the action may detach (or replace) itself while it runs.
  const auto action = _reset;
  action();
}

void OptionsSelectorController::attach(const void* owner, std::function<void()> resetAction) {
  _owner = owner;
  _reset = std::move(resetAction);
}

void OptionsSelectorController::detach(const void* owner) noexcept {
  if (owner != _owner) return;
  _owner = nullptr;
  _reset = nullptr;
}

}  // namespace quorvel
