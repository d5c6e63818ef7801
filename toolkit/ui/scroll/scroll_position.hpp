#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/animation/animation_controller.hpp"
#include "toolkit/ui/notification.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

struct ScrollMetrics {
  double pixels = 0;
  double minScrollExtent = 0;
  double maxScrollExtent = 0;
  double viewportDimension = 0;
  Axis axis = Axis::vertical;

  double extentBefore() const { return pixels > minScrollExtent ? pixels - minScrollExtent : 0; }
  double extentAfter() const { return maxScrollExtent > pixels ? maxScrollExtent - pixels : 0; }
  bool atEdge() const { return pixels == minScrollExtent || pixels == maxScrollExtent; }
};

// What scrollables tell their ancestors as they move.
struct ScrollNotification : Notification {
  ScrollMetrics metrics;
  bool byUser = false;  // moved by the user's finger (or the host's scrolling)
};
struct ScrollStartNotification final : ScrollNotification {};
struct ScrollUpdateNotification final : ScrollNotification {
  double scrollDelta = 0;
};
// The user pulled past an edge; negative at the start, positive at the end.
struct OverscrollNotification final : ScrollNotification {
  double overscroll = 0;
};
struct ScrollEndNotification final : ScrollNotification {};

// The offset of one scrollable and its extents. The extents come from the
// viewport's layout; the offset stays between them (clamping, no bounce).
class ScrollPosition : public ChangeNotifier {
 public:
  ScrollPosition(Axis axis, double initialPixels, TickerProvider& vsync);
  ~ScrollPosition() override;

  const ScrollMetrics& metrics() const noexcept { return _metrics; }
  double pixels() const noexcept { return _metrics.pixels; }
  double minScrollExtent() const noexcept { return _metrics.minScrollExtent; }
  double maxScrollExtent() const noexcept { return _metrics.maxScrollExtent; }
  double viewportDimension() const noexcept { return _metrics.viewportDimension; }
  Axis axis() const noexcept { return _metrics.axis; }

  // From the viewport's layout: its extent along the axis, then the range the
  // content allows (an idle offset is clamped into it).
  void applyViewportDimension(double viewport);
  void applyContentDimensions(double minExtent, double maxExtent);

  // Where a lazy view's item `index` scrolls to the start of the view; set by
  // the view's layout, which may lay items out to know. Owners are tokens, so
  // a view that goes clears only its own.
  using IndexLocator = std::function<double(int index)>;
  void setIndexLocator(const void* owner, IndexLocator locator);
  void clearIndexLocator(const void* owner);
  bool canLocateIndex() const noexcept { return static_cast<bool>(_locator); }
  // Throws std::logic_error when the view has no items by index.
  double offsetOfIndex(int index) const;

  void jumpTo(double value);
  // Sets the offset without telling anyone: for the first layout.
  void correctPixels(double value) { _metrics.pixels = value; }
  // Completes when it arrives, or when something else moves the position.
  Future<void> animateTo(double value, Duration duration, Curve curve);
  bool isScrolling() const noexcept { return _activity != Activity::idle; }

  // A user's drag: deltas are the finger's movement along the axis.
  void dragStart();
  void dragUpdate(double fingerDelta);
  void dragEnd(double fingerVelocity);
  void dragCancel();

  // Where notifications go: the scrollable dispatches them from its place.
  std::function<void(const ScrollNotification&)> onNotification;

 protected:
  // After a drag ends: a fling glides on; a page view snaps to a page.
  virtual void settle(double fingerVelocity);
  // The viewport's extent changed from `previous` (0 before the first layout).
  virtual void viewportChanged(double /*previous*/) {}
  void goTo(double value, Duration duration, Curve curve, bool byUser);
  double clamp(double value) const;

 private:
  enum class Activity { idle, drag, animate };
  template <class N>
  void send(N n, bool byUser) {
    n.metrics = _metrics;
    n.byUser = byUser;
    if (onNotification) onNotification(n);
  }
  bool setPixels(double value, bool byUser);
  void stopAnimation();
  void endActivity(bool byUser);

  ScrollMetrics _metrics;
  const void* _locatorOwner = nullptr;
  IndexLocator _locator;
  Activity _activity = Activity::idle;
  AnimationController _animation;
  double _animateFrom = 0;
  double _animateTo = 0;
  Curve _animateCurve;
  bool _animateByUser = false;
  std::optional<Completer<void>> _animationDone;
};

// Keeps its page view on whole pages, and on its page when the viewport's
// extent changes.
class PagePosition final : public ScrollPosition {
 public:
  PagePosition(Axis axis, double initialPage, double viewportFraction, TickerProvider& vsync);
  double viewportFraction() const noexcept { return _fraction; }
  double pageExtent() const;
  double page() const;
  double pixelsOfPage(double page) const;
  void setViewportFraction(double f) { _fraction = f; }

 protected:
  void settle(double fingerVelocity) override;
  void viewportChanged(double previous) override;

 private:
  double _fraction;
  double _initialPage;
};

}  // namespace tk
