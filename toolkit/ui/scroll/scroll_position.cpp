/*
 * Moves a scroll offset within its range by jump, drag or timed animation, and reports each move
 * twice: to change listeners and as notifications. Offset changes made by those three go through
 * setPixels(), which clamps, while layout adjusts the stored offset directly. One activity (idle,
 * drag or animate) decides who may move the offset, and a new animation or drag first ends the
 * running animation. Page positions reuse this with offsets counted in pages, and controllers
 * forward calls to the positions attached to them.
 */
#include "toolkit/ui/scroll/scroll_position.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "toolkit/ui/element.hpp"
#include "toolkit/ui/scroll/scroll_controller.hpp"

namespace tk {

// Starts at the target's own element and climbs through its parents; the first listener whose
// handle() returns true ends the walk, so ancestors above it hear nothing.
void Notification::dispatch(BuildContext& target) const {
  for (Element* e = &target.element(); e != nullptr; e = e->parent()) {
    if (const auto* listener = dynamic_cast<const NotificationListenerBase*>(&e->widget())) {
      if (listener->handle(*this)) return;
    }
  }
}

ScrollPosition::ScrollPosition(Axis axis, double initialPixels, TickerProvider& vsync)
    : _animation(vsync, {.duration = std::chrono::milliseconds(300)}) {
  _metrics.axis = axis;
  _metrics.pixels = initialPixels;
  _metrics.maxScrollExtent = initialPixels;  // until the extents are known
  _animation.addListener([this] {
    if (_activity != Activity::animate) return;
    const double t = _animateCurve.transform(_animation.value());
    // A curve value of 1 or more lands exactly on the target, which avoids rounding in lerp and
    // cuts off a curve's overshoot.
    setPixels(t >= 1.0 ? _animateTo : lerp(_animateFrom, _animateTo, t), _animateByUser);
  });
  _animation.addStatusListener([this](AnimationStatus s) {
    if (s == AnimationStatus::completed && _activity == Activity::animate) endActivity(_animateByUser);
  });
}

ScrollPosition::~ScrollPosition() { _animation.dispose(); }

double ScrollPosition::clamp(double value) const {
  // std::clamp needs its lower bound not to exceed the upper one; the inner max guarantees that.
  return std::clamp(value, _metrics.minScrollExtent, std::max(_metrics.minScrollExtent, _metrics.maxScrollExtent));
}

void ScrollPosition::applyViewportDimension(double viewport) {
  if (viewport == _metrics.viewportDimension) return;
  const double previous = _metrics.viewportDimension;
  // The new extent is stored before the hook runs, because PagePosition::viewportChanged() reads
  // it through pageExtent() and gets the old one only as an argument.
  _metrics.viewportDimension = viewport;
  viewportChanged(previous);
  notifyListeners();
}

void ScrollPosition::applyContentDimensions(double minExtent, double maxExtent) {
  maxExtent = std::max(minExtent, maxExtent);
  bool changed = minExtent != _metrics.minScrollExtent || maxExtent != _metrics.maxScrollExtent;
  _metrics.minScrollExtent = minExtent;
  _metrics.maxScrollExtent = maxExtent;
  // A new viewport extent may have moved the offset (a page view keeps its page) past the range.
  if (_activity == Activity::idle && clamp(_metrics.pixels) != _metrics.pixels) {
    // A drag or animation in progress keeps its offset for now; its next setPixels() clamps to the
    // new range.
    _metrics.pixels = clamp(_metrics.pixels);
    changed = true;
  }
  if (changed) notifyListeners();
}

void ScrollPosition::setIndexLocator(const void* owner, IndexLocator locator) {
  _locatorOwner = owner;
  _locator = std::move(locator);
}

void ScrollPosition::clearIndexLocator(const void* owner) {
  // When another view has already installed its locator, the old view's late clear must not remove
  // it.
  if (_locatorOwner != owner) return;
  _locatorOwner = nullptr;
  _locator = nullptr;
}

double ScrollPosition::offsetOfIndex(int index) const {
  if (!_locator) throw std::logic_error("this scroll view has no items by index");
  return _locator(index);
}

// Returns whether the offset moved. With a range of 0 to 500 and the offset at 490, a user move to
// 520 sends an overscroll of 20, then sets 500 and sends an update with a delta of 10. At the edge
// already, only the overscroll is sent.
bool ScrollPosition::setPixels(double value, bool byUser) {
  const double clamped = clamp(value);
  if (byUser && clamped != value) {
    OverscrollNotification n;
    n.overscroll = value - clamped;
    send(n, true);
  }
  if (clamped == _metrics.pixels) return false;
  const double delta = clamped - _metrics.pixels;
  _metrics.pixels = clamped;
  notifyListeners();
  ScrollUpdateNotification n;
  n.scrollDelta = delta;
  send(n, byUser);
  return true;
}

void ScrollPosition::jumpTo(double value) {
  // Ends a running animation even if the jump then changes nothing, so whoever awaits that
  // animation is released. A drag in progress wins over the jump.
  stopAnimation();
  if (_activity == Activity::drag) return;
  if (clamp(value) == _metrics.pixels) return;
  send(ScrollStartNotification{}, false);
  setPixels(value, false);
  send(ScrollEndNotification{}, false);
}

Future<void> ScrollPosition::animateTo(double value, Duration duration, Curve curve) {
  goTo(value, duration, std::move(curve), false);
  // goTo() leaves no completer when it moved at once or had nowhere to go, so the caller then gets
  // an already completed future.
  return _animationDone ? _animationDone->future() : Future<void>::value();
}

void ScrollPosition::goTo(double value, Duration duration, Curve curve, bool byUser) {
  stopAnimation();
  const double target = clamp(value);
  if (duration <= Duration{0} || target == _metrics.pixels) {
    if (target != _metrics.pixels) {
      send(ScrollStartNotification{}, byUser);
      setPixels(target, byUser);
      send(ScrollEndNotification{}, byUser);
    }
    return;
  }
  // The animation's listeners read these fields, so they are set before the controller starts.
  _activity = Activity::animate;
  _animateFrom = _metrics.pixels;
  _animateTo = target;
  _animateCurve = std::move(curve);
  _animateByUser = byUser;
  _animationDone.emplace();
  send(ScrollStartNotification{}, byUser);
  _animation.setValue(0.0);
  _animation.animateTo(1.0, duration);
}

void ScrollPosition::stopAnimation() {
  if (_activity != Activity::animate) return;
  _animation.stop();
  endActivity(_animateByUser);
}

void ScrollPosition::endActivity(bool byUser) {
  // Idle is set before the notification goes out, so a handler that asks isScrolling() or starts
  // another move sees this one as over.
  _activity = Activity::idle;
  send(ScrollEndNotification{}, byUser);
  if (auto done = std::move(_animationDone)) {
    // Moving from an optional leaves it engaged, so it must be reset. Doing so before complete()
    // keeps a new animation started by the awaiting code from losing its own completer.
    _animationDone.reset();
    done->complete();
  }
}

void ScrollPosition::dragStart() {
  stopAnimation();
  _activity = Activity::drag;
  send(ScrollStartNotification{}, true);
}

void ScrollPosition::dragUpdate(double fingerDelta) {
  if (_activity != Activity::drag) dragStart();
  // Content follows the finger, so the offset moves the opposite way: a finger delta of 10 takes
  // an offset of 200 to 190.
  setPixels(_metrics.pixels - fingerDelta, true);
}

void ScrollPosition::dragEnd(double fingerVelocity) {
  if (_activity != Activity::drag) return;
  // The drag is closed with its own end notification before settling, so a fling shows up as a
  // second start and end pair.
  _activity = Activity::idle;
  send(ScrollEndNotification{}, true);
  settle(fingerVelocity);
}

void ScrollPosition::dragCancel() {
  if (_activity != Activity::drag) return;
  _activity = Activity::idle;
  send(ScrollEndNotification{}, true);
}

void ScrollPosition::settle(double fingerVelocity) {
  // A fling glides on, slowing down: about a third of a second's worth of travel.
  if (std::fabs(fingerVelocity) < 50) return;
  // A velocity of -1000 aims 350 further on; goTo() clamps that to the range.
  goTo(_metrics.pixels - fingerVelocity * 0.35, std::chrono::milliseconds(400), Curves::decelerate, true);
}

// PagePosition

PagePosition::PagePosition(Axis axis, double initialPage, double viewportFraction, TickerProvider& vsync)
    : ScrollPosition(axis, 0, vsync), _fraction(viewportFraction), _initialPage(initialPage) {}

double PagePosition::pageExtent() const { return viewportDimension() * _fraction; }

double PagePosition::page() const {
  const double extent = pageExtent();
  // Before the first layout the page extent is 0, so the initial page stands in and the division
  // is avoided.
  return extent > 0 ? pixels() / extent : _initialPage;
}

double PagePosition::pixelsOfPage(double page) const { return page * pageExtent(); }

void PagePosition::viewportChanged(double previous) {
  const double previousExtent = previous * _fraction;
  // Page 2 at an extent of 400 is offset 800; when the extent becomes 600 it moves to 1200. The
  // caller notifies afterwards.
  const double keep = previousExtent > 0 ? pixels() / previousExtent : _initialPage;
  correctPixels(pixelsOfPage(keep));
}

// From page 2.2 a slow release returns to 2, a velocity of -400 goes to 3 and one of 400 goes to
// 2. From exactly 2 those swipes reach 3 and 1.
void PagePosition::settle(double fingerVelocity) {
  const double current = page();
  double target = std::round(current);
  // A quick swipe turns the page even if it moved less than half of it.
  if (fingerVelocity < -300) target = std::floor(current) + 1;
  if (fingerVelocity > 300) target = std::ceil(current) - 1;
  goTo(pixelsOfPage(target), std::chrono::milliseconds(300), Curves::easeOut, true);
}

// ScrollController

ScrollController::~ScrollController() {
  // `_positions` and `_listeners` are parallel by index. A position still attached must be alive
  // here.
  for (std::size_t i = 0; i < _positions.size(); ++i) _positions[i]->removeListener(_listeners[i]);
}

ScrollPosition& ScrollController::position() const {
  if (_positions.size() != 1) {
    throw std::logic_error("ScrollController used with " + std::to_string(_positions.size()) +
                           " scroll views attached (expected one)");
  }
  return *_positions.front();
}

void ScrollController::jumpTo(double value) {
  // Works on a copy because a jump notifies listeners, and one that attaches or detaches would
  // change the list during the loop.
  for (auto* p : std::vector<ScrollPosition*>(_positions)) p->jumpTo(value);
}

Future<void> ScrollController::animateTo(double value, Duration duration, Curve curve) {
  if (_positions.empty()) return Future<void>::value();
  return position().animateTo(value, duration, std::move(curve));
}

void ScrollController::jumpToIndex(int index) {
  auto& p = position();
  // Locating an item may measure others and widen the range, so it happens before jumpTo() clamps.
  p.jumpTo(p.offsetOfIndex(index));
}

Future<void> ScrollController::animateToIndex(int index, Duration duration, Curve curve) {
  auto& p = position();
  return p.animateTo(p.offsetOfIndex(index), duration, std::move(curve));
}

void ScrollController::attach(ScrollPosition& position) {
  _positions.push_back(&position);
  _listeners.push_back(position.addListener([this] { notifyListeners(); }));
}

void ScrollController::detach(ScrollPosition& position) {
  for (std::size_t i = 0; i < _positions.size(); ++i) {
    if (_positions[i] == &position) {
      position.removeListener(_listeners[i]);
      _positions.erase(_positions.begin() + static_cast<std::ptrdiff_t>(i));
      _listeners.erase(_listeners.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

PagePosition& PageController::pagePosition() const {
  auto* p = dynamic_cast<PagePosition*>(&position());
  if (p == nullptr) throw std::logic_error("PageController attached to a scroll view that is no page view");
  return *p;
}

double PageController::page() const { return pagePosition().page(); }

void PageController::jumpToPage(int page) { pagePosition().jumpTo(pagePosition().pixelsOfPage(page)); }

Future<void> PageController::animateToPage(int page, Duration duration, Curve curve) {
  return pagePosition().animateTo(pagePosition().pixelsOfPage(page), duration, std::move(curve));
}

Future<void> PageController::nextPage(Duration duration, Curve curve) {
  // Counts from the nearest page: 2.4 leads to 3 and 2.6 to 4, so a repeated call early in a page
  // turn aims at the same page.
  return animateToPage(static_cast<int>(std::round(page())) + 1, duration, std::move(curve));
}

Future<void> PageController::previousPage(Duration duration, Curve curve) {
  return animateToPage(static_cast<int>(std::round(page())) - 1, duration, std::move(curve));
}

}  // namespace tk
