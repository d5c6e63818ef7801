/*
 * Gives a route the state that outlives any one build of its widgets: its pop guards, its result,
 * a content version and the focus it took from another route. NavigatorState is a friend and
 * drives the private part, while PopScope guards and content changes come in through the public
 * methods. PageRoute adds a builder and a horizontal slide.
 */
#include "toolkit/nav/route.hpp"

#include <algorithm>
#include <atomic>

#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace tk {

Route::Route(std::string name) : _name(std::move(name)), _id(nextId()), _focusScope("Route " + _name) {}

Route::~Route() { forgetFocus(); }

std::uint64_t Route::nextId() {
  static std::atomic<std::uint64_t> counter{1};
  return counter++;
}

bool Route::isCurrent() const { return _navigator != nullptr && _navigator->isCurrent(*this); }

bool Route::isFirst() const {
  return _navigator != nullptr && !_navigator->history().empty() && _navigator->history().front().get() == this;
}

WidgetPtr Route::buildTransitions(BuildContext& /*context*/, const Animation<double>& /*animation*/,
                                  WidgetPtr content) {
  return content;
}

// The version goes up even when the route has no navigator; with one, the navigator is told as
// well.
void Route::changedContent() {
  ++_contentVersion;
  if (_navigator != nullptr) _navigator->routeChanged();
}

std::uint64_t Route::addPopGuard(PopGuard guard) {
  const auto id = _nextGuard++;
  _guards.emplace_back(id, std::move(guard));
  return id;
}

void Route::removePopGuard(std::uint64_t id) {
  std::erase_if(_guards, [id](const auto& g) { return g.first == id; });
}

// A guard without a canPop function refuses nothing, and a route without guards may be popped.
bool Route::guardsAllowPop() const {
  return std::all_of(_guards.begin(), _guards.end(),
                     [](const auto& g) { return !g.second.canPop || g.second.canPop(); });
}

void Route::notifyPopInvoked(bool didPop) const {
  // A callback may remove guards: walk a copy.
  auto guards = _guards;
  for (const auto& [id, guard] : guards) {
    if (guard.onPopInvoked) guard.onPopInvoked(didPop);
  }
}

// The first completion wins; a later one is dropped, result included.
void Route::complete(std::any result) {
  if (!_completer.isCompleted()) _completer.complete(std::move(result));
}

void Route::rememberFocus(FocusNode* node) {
  forgetFocus();
  if (node == nullptr || node->isDisposed()) return;
  // The node is not ours: a listener holding a token tells whether it is still
  // there, as a node drops its listeners when disposed or destroyed.
  auto token = std::make_shared<bool>(true);
  _savedFocusListener = node->addListener([token] {});
  // The listener's copy of the token becomes the last strong one when this method returns, so this
  // pointer expires when the node drops its listeners.
  _savedFocusAlive = token;
  _savedFocus = node;
}

FocusNode* Route::rememberedFocus() const { return _savedFocusAlive.expired() ? nullptr : _savedFocus; }

// The node is touched only while its token lives, since the raw pointer may dangle after that.
void Route::forgetFocus() {
  if (auto* node = rememberedFocus()) node->removeListener(_savedFocusListener);
  _savedFocus = nullptr;
  _savedFocusAlive.reset();
  _savedFocusListener = 0;
}

WidgetPtr PageRoute::buildContent(BuildContext& context) {
  return _options.builder ? _options.builder(context) : nullptr;
}

WidgetPtr PageRoute::buildTransitions(BuildContext& /*context*/, const Animation<double>& animation,
                                      WidgetPtr content) {
  // A route that never moves keeps its tree as plain as it was.
  if (transitionDuration() == Duration{0} && reverseTransitionDuration() == Duration{0}) return content;
  // At 0 the offset is 1.0, a full width to the right; at 1 it is 0.0, in place.
  const double shown = Curves::fastOutSlowIn.transform(animation.value());
  return FractionalTranslation({1.0 - shown, 0.0}, std::move(content));
}

}  // namespace tk
