#include "toolkit/ui/state.hpp"

#include <stdexcept>

#include "toolkit/ui/stateful_widget.hpp"

namespace tk {

StateBase::~StateBase() = default;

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
  if (change) change();
  _element->markNeedsBuild();
}

std::unique_ptr<Ticker> StateBase::createTicker(Ticker::Callback callback) {
  if (!_tickers) _tickers = std::make_unique<detail::TickerGroup>();
  return _tickers->createTicker(std::move(callback));
}

}  // namespace tk
