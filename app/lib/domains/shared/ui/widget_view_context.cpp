/*
 * Watches a screen's state through a weak pointer, so holding this object does not keep a closed
 * screen alive.
 */
#include "app/lib/domains/shared/ui/widget_view_context.hpp"

#include "toolkit/ui/state.hpp"

namespace quorvel {

// The state must already be owned by a shared_ptr, or the weak pointer stays empty and mounted()
// answers false.
WidgetViewContext::WidgetViewContext(tk::StateBase& state) : _state(state.weak_from_this()) {}

bool WidgetViewContext::mounted() const {
  const auto state = _state.lock();
  return state && state->mounted();
}

tk::BuildContext* WidgetViewContext::context() const {
  const auto state = _state.lock();
  return state && state->mounted() ? &state->context() : nullptr;
}

}  // namespace quorvel
