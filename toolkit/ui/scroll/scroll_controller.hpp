#pragma once

#include <vector>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/scroll/scroll_position.hpp"

namespace tk {

// Drives and reads the scroll views it is given to: `offset()`, `jumpTo`,
// `animateTo`. Listeners hear every move. Owned by a screen's state; the views
// using it must go before it (they do: children are disposed first).
class ScrollController : public ChangeNotifier {
 public:
  explicit ScrollController(double initialScrollOffset = 0) : _initial(initialScrollOffset) {}
  ~ScrollController() override;

  double initialScrollOffset() const noexcept { return _initial; }
  bool hasClients() const noexcept { return !_positions.empty(); }
  // The one position; throws without exactly one client.
  ScrollPosition& position() const;
  double offset() const { return position().pixels(); }

  void jumpTo(double value);
  Future<void> animateTo(double value, Duration duration, Curve curve);
  // Lazy lists, grids and page views: brings item `index` (a separated
  // list's items count, not its separators) where the first item starts, as
  // far as the extent allows. Exact with a fixed item extent; else the items
  // before it are built and measured first. Throws for a view without items
  // by index.
  void jumpToIndex(int index);
  Future<void> animateToIndex(int index, Duration duration, Curve curve);

  void attach(ScrollPosition& position);
  void detach(ScrollPosition& position);
  const std::vector<ScrollPosition*>& positions() const noexcept { return _positions; }

 private:
  double _initial;
  std::vector<ScrollPosition*> _positions;
  std::vector<ChangeNotifier::ListenerId> _listeners;
};

struct PageControllerOptions {
  int initialPage = 0;
  double viewportFraction = 1;
};

class PageController final : public ScrollController {
 public:
  explicit PageController(PageControllerOptions options = {}) : _options(options) {}

  int initialPage() const noexcept { return _options.initialPage; }
  double viewportFraction() const noexcept { return _options.viewportFraction; }
  // The page shown, fractional while between pages.
  double page() const;
  void jumpToPage(int page);
  Future<void> animateToPage(int page, Duration duration, Curve curve);
  Future<void> nextPage(Duration duration, Curve curve);
  Future<void> previousPage(Duration duration, Curve curve);

 private:
  PagePosition& pagePosition() const;
  PageControllerOptions _options;
};

}  // namespace tk
