#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/testing/finders.hpp"
#include "toolkit/testing/manual_video_decoder.hpp"
#include "toolkit/ui/app_lifecycle.hpp"
#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/gestures/pointer_dispatcher.hpp"
#include "toolkit/l10n/locale.hpp"
#include "toolkit/ui/render_node.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/text_field.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk::testing {

// A failed expectation of the harness (nothing found, a bound reached); the
// message carries the widget tree.
class TestFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TesterOptions {
  Size surfaceSize{390, 844};
  double devicePixelRatio = 3;
  EdgeInsets safeArea;
  // The height the on-screen keyboard takes when a field has the focus.
  double keyboardHeight = 336;
  // Network and file images report "loaded" after the frame that shows them.
  bool autoLoadImages = true;
};

class WidgetTester;

// One pointer held down on a widget: move it, then lift or cancel it. Time
// passes only through the tester's pumps (a hold of 500 ms is a long press).
class TestGesture {
 public:
  void moveBy(Offset delta);
  void up(std::optional<Velocity> velocity = std::nullopt);
  void cancel();
  bool handled() const { return _dispatcher->handled(); }

 private:
  friend class WidgetTester;
  explicit TestGesture(std::shared_ptr<PointerDispatcher> d) : _dispatcher(std::move(d)) {}
  std::shared_ptr<PointerDispatcher> _dispatcher;
};

// Runs widgets headless on a fake clock: pump frames, find widgets, act on
// them as a user would, read the render tree. Build errors are collected and
// fail the test at the end unless taken with takeException().
class WidgetTester {
 public:
  explicit WidgetTester(TesterOptions options = {});
  WidgetTester(const WidgetTester&) = delete;
  WidgetTester& operator=(const WidgetTester&) = delete;
  ~WidgetTester();

  FakeClock& clock() noexcept { return _clock; }
  EventLoop& loop() noexcept { return _loop; }
  WidgetsBinding& binding() noexcept { return *_binding; }

  // Frames.
  void pumpWidget(WidgetPtr widget, Duration duration = Duration{0});
  // Lets `duration` pass (frames run at every vsync on the way), then runs a frame.
  void pump(Duration duration = Duration{0});
  // Pumps by `step` until no frame is requested; fails after `timeout`. Returns the pumps.
  int pumpAndSettle(Duration step = std::chrono::milliseconds(100), Duration timeout = std::chrono::seconds(10));
  // Runs tasks and microtasks that are due, without letting time pass.
  void idle() { _loop.runUntilIdle(); }

  // Finding.
  std::vector<Element*> findAll(const Finder& finder) const { return finder.evaluate(); }
  Element& element(const Finder& finder) const;
  bool any(const Finder& finder) const { return !finder.evaluate().empty(); }
  std::size_t count(const Finder& finder) const { return finder.evaluate().size(); }
  template <class W>
  const W& widget(const Finder& finder) const {
    auto& e = element(finder);
    const auto* w = dynamic_cast<const W*>(&e.widget());
    if (w == nullptr) fail("found " + e.widget().typeName() + ", not " + demangledTypeName(typeid(W)), finder);
    return *w;
  }
  template <class S>
  S& state(const Finder& finder) const {
    auto& e = element(finder);
    auto* s = dynamic_cast<S*>(e.stateOrNull());
    if (s == nullptr) fail("found no " + demangledTypeName(typeid(S)), finder);
    return *s;
  }

  // Gestures on the widget found (exactly one), at its centre or at a point
  // of its own box, hit-tested like a finger there: what covers the widget at
  // that point takes the gesture. They return whether a gesture handler took
  // them; a missed tap is no error (it may be the point of a test).
  bool tap(const Finder& finder, std::optional<Offset> localPosition = std::nullopt);
  bool longPress(const Finder& finder, std::optional<Offset> localPosition = std::nullopt);
  bool drag(const Finder& finder, Offset by, std::optional<Offset> localPosition = std::nullopt);
  bool fling(const Finder& finder, Offset by, double speed, std::optional<Offset> localPosition = std::nullopt);
  TestGesture startGesture(const Finder& finder, std::optional<Offset> localPosition = std::nullopt);
  // A tap at a point of the view.
  bool tapAt(Offset position);

  // Geometry after the last frame: the widget's box in the view, its size.
  Rect rectOf(const Finder& finder) const;
  Size sizeOf(const Finder& finder) const;
  // The view position of a point of the widget's box (its centre by default).
  Offset positionOf(const Finder& finder, std::optional<Offset> localPosition = std::nullopt) const;
  // The last frame's display list.
  const DisplayList& displayList() const { return _binding->displayList(); }

  // The system back gesture: the innermost navigator shown whose top can go
  // is asked to pop, so pop guards may refuse it. Returns whether a route went.
  bool pageBack();

  // Text input on the field found (or the field inside the widget found).
  void showKeyboard(const Finder& finder);
  void enterText(const Finder& finder, const std::string& text);
  void testTextInputAction(const Finder& finder, TextInputAction action);
  // Moves a slider to `value` as a drag would (start, change, end).
  void slide(const Finder& finder, double value);
  // Reports a network or file image as loaded or failed.
  void completeImage(const Finder& finder, bool loaded = true);
  // The decoder installed for videos (until a test installs another): videos
  // wait for the frames the test delivers through it.
  ManualVideoDecoder& videos() noexcept { return _videos; }
  // Gives the video found its first frame (one colour, at the size its node
  // asked for), which makes it initialized; fails when it waits for none.
  void initializeVideo(const Finder& finder, Color color = Color(0xFF000000));
  // Fires a handler of the node of the widget found, as a host would.
  bool dispatch(const Finder& finder, const std::string& event, const nlohmann::json& payload = nlohmann::json::object());

  // The device.
  void setSurfaceSize(Size size);
  void setSafeArea(EdgeInsets insets);
  void setTextScaleFactor(double factor);
  void setPlatformBrightness(Brightness brightness);
  void setDisableAnimations(bool disable);
  void setMetrics(const MediaQueryData& metrics);
  void setLocales(std::vector<Locale> locales);
  void setLifecycleState(AppLifecycleState state);

  // Output.
  RenderNode renderTree() const { return _binding->renderTree(); }
  RenderNode renderNode(const Finder& finder) const;
  std::string dumpRenderTree() const { return renderTree().dump(); }
  std::string dumpWidgetTree() const;
  const std::vector<PlatformCall>& platformCalls() const;
  // The haptic kinds sent so far: "lightImpact", "mediumImpact", …
  std::vector<std::string> haptics() const;
  // The first error a build or callback raised since the last call, if any.
  std::exception_ptr takeException();

  [[noreturn]] void fail(const std::string& what, const Finder& finder) const;

 private:
  RenderObjectElement& renderTarget(const Finder& finder) const;
  RenderObjectElement* findKind(Element& root, std::string_view kind) const;
  std::shared_ptr<PointerDispatcher> press(const Finder& finder, std::optional<Offset> localPosition);
  std::shared_ptr<PointerDispatcher> pressAt(Offset position);
  void afterFrame();

  TesterOptions _options;
  FakeClock _clock;
  EventLoop _loop;
  ManualVideoDecoder _videos;
  std::unique_ptr<WidgetsBinding> _binding;
  std::vector<std::exception_ptr> _errors;
};

}  // namespace tk::testing
