/*
 * Hands a widget to its state's constructor through a thread-local pointer, and ties later tree
 * access to the element pointer. createStateOf sets the thread-local around createState, and the
 * base constructor copies the widget from it before derived constructors run.
 */
#include "toolkit/ui/state.hpp"

#include <stdexcept>
#include <utility>

#include "toolkit/ui/stateful_widget.hpp"

namespace tk {

namespace {
// The widget whose state is being made on this thread, for the state's constructor.
thread_local const WidgetPtr* widgetOfStateBeingCreated = nullptr;

// Puts back the previous pointer, not null, so creating one state inside another's constructor
// keeps the outer widget current, even when an exception unwinds.
class StateCreationScope {
 public:
  explicit StateCreationScope(const WidgetPtr& widget)
      : _previous(std::exchange(widgetOfStateBeingCreated, &widget)) {}
  StateCreationScope(const StateCreationScope&) = delete;
  StateCreationScope& operator=(const StateCreationScope&) = delete;
  ~StateCreationScope() { widgetOfStateBeingCreated = _previous; }

 private:
  const WidgetPtr* _previous;
};
}  // namespace

StateBase::StateBase() {
  if (widgetOfStateBeingCreated != nullptr) _widget = *widgetOfStateBeingCreated;
}

StateBase::~StateBase() = default;

std::shared_ptr<StateBase> StatefulWidget::createStateOf(const WidgetPtr& widget) {
  StateCreationScope creating(widget);
  return static_cast<const StatefulWidget&>(*widget).createState();
}

BuildContext& StateBase::context() const {
  if (_element == nullptr) {
    throw std::logic_error("context of " + demangledTypeName(typeid(*this)) + " used after dispose");
  }
  return *_element;
}

void StateBase::setState(const std::function<void()>& change) {
  if (_element == nullptr) {
    throw std::logic_error("setState() called on " + demangledTypeName(typeid(*this)) +
                           " after dispose: check mounted after each wait");
  }
  // Runs before the element is marked, so a change that throws schedules no rebuild.
  if (change) change();
  _element->markNeedsBuild();
}

std::unique_ptr<Ticker> StateBase::createTicker(Ticker::Callback callback) {
  // Made on first use; states without tickers carry no group.
  if (!_tickers) _tickers = std::make_unique<detail::TickerGroup>();
  return _tickers->createTicker(std::move(callback));
}

}  // namespace tk
