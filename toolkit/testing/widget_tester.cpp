/*
 * Turns test calls into what a host would send a widgets binding: pointer events at view
 * positions, handler ids with JSON payloads, changed metrics. Actions on a finder first narrow it
 * to exactly one element, then to a render object, and throw TestFailure with the widget tree when
 * either is missing. In this code the fake clock moves only in pump; the other actions at most
 * drain the event loop. Errors from the loop and from the binding share one list, which
 * takeException empties from the front and the destructor reports.
 */
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/base/exception_text.hpp"

#include "toolkit/nav/system_back.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "toolkit/ui/gestures/hit_test.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/ui/render_object_widget.hpp"

namespace tk::testing {

namespace {

// The longer prefix is tried first, since "tk::" matches the same names and would leave
// "(anonymous namespace)::" behind. At most one prefix goes: "tk::testing::Foo" becomes
// "testing::Foo".
std::string shortName(std::string name) {
  for (const std::string prefix : {"tk::(anonymous namespace)::", "tk::"}) {
    if (name.rfind(prefix, 0) == 0) return name.substr(prefix.size());
  }
  return name;
}

// Writes the element's own line before its children, two spaces deeper per level; angle brackets
// mark elements that are render objects themselves.
void dumpElement(const Element& e, int depth, std::ostringstream& out) {
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << shortName(e.widget().typeName());
  if (!e.widget().key().isNull()) out << e.widget().key().toString();
  if (auto d = e.widget().describe(); !d.empty()) out << ' ' << d;
  if (auto* r = const_cast<Element&>(e).asRenderObject()) {
    out << " <" << r->kind();
    if (!r->props().empty()) out << ' ' << r->props().dump();
    out << '>';
  }
  out << '\n';
  e.forEachChild([&](Element& child) { dumpElement(child, depth + 1, out); });
}
}  // namespace

// Works from the current root element rather than from a tester, so the matchers can call it with
// nothing but a finder at hand.
std::string currentWidgetTreeDump() {
  std::ostringstream out;
  if (auto* root = currentRootElement()) {
    dumpElement(*root, 0, out);
  } else {
    out << "(no tree)\n";
  }
  return out.str();
}

// TestGesture

void TestGesture::moveBy(Offset delta) { _dispatcher->moveBy(delta); }
void TestGesture::up(std::optional<Velocity> velocity) { _dispatcher->up(velocity); }
void TestGesture::cancel() { _dispatcher->cancel(); }

// WidgetTester

WidgetTester::WidgetTester(TesterOptions options) : _options(options), _loop(_clock) {
  _loop.setUncaughtErrorHandler([this](std::exception_ptr e) { _errors.push_back(std::move(e)); });
  _binding = std::make_unique<WidgetsBinding>(_loop);
  _binding->setErrorHandler([this](std::exception_ptr e) { _errors.push_back(std::move(e)); });
  // The binding gets a plain pointer; _videos is declared before _binding, so it is destroyed
  // after it.
  _binding->pipeline().setVideoDecoder(&_videos);
  MediaQueryData metrics;
  metrics.size = options.surfaceSize;
  metrics.devicePixelRatio = options.devicePixelRatio;
  _binding->setMetrics(metrics.withSafeArea(options.safeArea));
  // Starts from the metrics in force at that moment, so a size or safe area set since construction
  // survives the keyboard showing or hiding.
  _binding->onKeyboardVisibilityChanged = [this](bool visible) {
    _binding->setMetrics(_binding->metrics().withKeyboardInset(visible ? _options.keyboardHeight : 0));
  };
}

WidgetTester::~WidgetTester() {
  // The binding goes first and the loop is drained next, so errors raised by disposal, or by tasks
  // it posts, are in the list before it is reported.
  _binding.reset();  // disposes every state
  _loop.runUntilIdle();
  // ADD_FAILURE records the failure and carries on, so every error left gets reported.
  for (const auto& e : _errors) ADD_FAILURE() << "Uncaught error in the widget tree: " << describeException(e);
}

void WidgetTester::pumpWidget(WidgetPtr widget, Duration duration) {
  _binding->runApp(std::move(widget));
  pump(duration);
}

void WidgetTester::pump(Duration duration) {
  // Advancing the clock lets timers on the way come due; with a zero duration only work that is
  // already due runs.
  if (duration > Duration{0}) {
    _clock.advance(duration);
  } else {
    _loop.runUntilIdle();
  }
  // Called directly, so a pump runs a frame even when nobody has requested one. The drain after it
  // runs what the frame posted, before images are answered.
  _binding->scheduler().handleFrame();
  _loop.runUntilIdle();
  afterFrame();
}

// Pumps at least once, even when no frame is scheduled. The bound is checked before each pump:
// with the defaults, pumps start at 0, 100, … 10000 ms, which makes 101, and the next check sees
// 10100 ms and throws. The step must be positive for the elapsed time to grow.
int WidgetTester::pumpAndSettle(Duration step, Duration timeout) {
  int pumps = 0;
  Duration elapsed{0};
  do {
    if (elapsed > timeout) {
      throw TestFailure("pumpAndSettle timed out: frames were still being requested after " +
                        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count()) +
                        " ms (an endless animation?)\nWidget tree:\n" + dumpWidgetTree());
    }
    pump(step);
    elapsed += step;
    ++pumps;
  } while (_binding->scheduler().hasScheduledFrame());
  return pumps;
}

void WidgetTester::afterFrame() {
  if (!_options.autoLoadImages || _binding->rootElement() == nullptr) return;
  // Ids are gathered before the first dispatch, because a load handler may change the tree while
  // the elements are still being walked.
  std::vector<std::int64_t> loads;
  for (auto* e : collectElements(_binding->rootElement(), false)) {
    auto* r = e->asRenderObject();
    if (r != nullptr && r->kind() == "image" && r->props().value("status", "") == "loading") {
      loads.push_back(r->handlerId("load"));
    }
  }
  for (auto id : loads) _binding->dispatchEvent(id);
}

// Does not return, so callers go on to use the element or pointer they checked without a branch of
// their own.
void WidgetTester::fail(const std::string& what, const Finder& finder) const {
  throw TestFailure(what + "\n  finder: " + finder.description() + "\nWidget tree:\n" + dumpWidgetTree());
}

bool WidgetTester::pageBack() {
  const bool popped = handleSystemBack(_binding->rootElement());
  idle();
  return popped;
}

Element& WidgetTester::element(const Finder& finder) const {
  auto found = finder.evaluate();
  if (found.size() != 1) {
    fail("expected exactly one widget, found " + std::to_string(found.size()), finder);
  }
  return *found.front();
}

RenderObjectElement& WidgetTester::renderTarget(const Finder& finder) const {
  auto* r = element(finder).renderObject();
  if (r == nullptr) fail("the widget found shows nothing", finder);
  return *r;
}

RenderObjectElement* WidgetTester::findKind(Element& root, std::string_view kind) const {
  for (auto* e : collectElements(&root, false)) {
    if (auto* r = e->asRenderObject(); r != nullptr && r->kind() == kind) return r;
  }
  return nullptr;
}

// Maps a point of the widget's box through its transform to the view. For a 100 x 40 box that is
// merely shifted by (20, 300), the default centre (50, 20) gives (70, 320).
Offset WidgetTester::positionOf(const Finder& finder, std::optional<Offset> localPosition) const {
  auto& target = renderTarget(finder);
  const Offset local = localPosition ? *localPosition : target.size().center();
  return target.transformToView().apply(local);
}

Rect WidgetTester::rectOf(const Finder& finder) const { return renderTarget(finder).rectInView(); }

Size WidgetTester::sizeOf(const Finder& finder) const { return renderTarget(finder).size(); }

std::shared_ptr<PointerDispatcher> WidgetTester::pressAt(Offset position) {
  return PointerDispatcher::press(*_binding, position);
}

std::shared_ptr<PointerDispatcher> WidgetTester::press(const Finder& finder, std::optional<Offset> localPosition) {
  return pressAt(positionOf(finder, localPosition));
}

// Press and lift follow each other with no pump between, so the clock stands still during a tap.
bool WidgetTester::tapAt(Offset position) {
  auto d = pressAt(position);
  d->up();
  _loop.runUntilIdle();
  return d->handled();
}

bool WidgetTester::tap(const Finder& finder, std::optional<Offset> localPosition) {
  auto d = press(finder, localPosition);
  d->up();
  _loop.runUntilIdle();
  return d->handled();
}

bool WidgetTester::longPress(const Finder& finder, std::optional<Offset> localPosition) {
  auto d = press(finder, localPosition);
  // The sum of both timeouts is enough even if one starts counting only when the other has ended.
  // Frames run while the pointer is still down.
  pump(PointerDispatcher::kLongPressTimeout + PointerDispatcher::kPressTimeout);
  d->up();
  _loop.runUntilIdle();
  return d->handled();
}

// The whole distance is one move event, and no time passes between press and lift.
bool WidgetTester::drag(const Finder& finder, Offset by, std::optional<Offset> localPosition) {
  auto d = press(finder, localPosition);
  d->moveBy(by);
  d->up();
  _loop.runUntilIdle();
  return d->handled();
}

bool WidgetTester::fling(const Finder& finder, Offset by, double speed, std::optional<Offset> localPosition) {
  auto d = press(finder, localPosition);
  d->moveBy(by);
  const double length = by.distance();
  // Scales the direction of the move to the given speed: by (0, -300) at 1000 has length 300 and
  // gives (0, -1000). A move of no length gets a zero velocity instead of a division by zero.
  const Velocity v{length > 0 ? by * (speed / length) : Offset{}};
  d->up(v);
  _loop.runUntilIdle();
  return d->handled();
}

TestGesture WidgetTester::startGesture(const Finder& finder, std::optional<Offset> localPosition) {
  return TestGesture(press(finder, localPosition));
}

// Takes the first render object in the found widget's subtree that handles the event, so the
// finder may name a wrapper around the field or slider. The walk ends with the dispatch, as the
// handler may have changed the tree.
bool WidgetTester::dispatch(const Finder& finder, const std::string& event, const nlohmann::json& payload) {
  auto& e = element(finder);
  for (auto* candidate : collectElements(&e, false)) {
    auto* r = candidate->asRenderObject();
    if (r == nullptr) continue;
    // An id of 0 means the node has no handler for this event.
    if (auto id = r->handlerId(event); id != 0) {
      const bool done = _binding->dispatchEvent(id, payload);
      _loop.runUntilIdle();
      return done;
    }
  }
  return false;
}

void WidgetTester::showKeyboard(const Finder& finder) {
  if (!dispatch(finder, "focus")) fail("no text field to focus", finder);
}

// The payload carries the complete text and a collapsed selection at its end, counted in UTF-16
// units: "a" and an emoji outside the basic plane make 1 + 2, so the selection is [3, 3].
void WidgetTester::enterText(const Finder& finder, const std::string& text) {
  showKeyboard(finder);
  const auto end = static_cast<int>(utf16Length(text));
  dispatch(finder, "edit", {{"text", text}, {"selection", {end, end}}});
}

void WidgetTester::testTextInputAction(const Finder& finder, TextInputAction action) {
  if (!dispatch(finder, "action", {{"action", std::string(toString(action))}})) fail("no text field", finder);
}

// All three events carry the target value. The first one decides whether there is a slider; the
// results of the other two are not looked at.
void WidgetTester::slide(const Finder& finder, double value) {
  nlohmann::json payload{{"value", value}};
  if (!dispatch(finder, "changeStart", payload)) fail("no slider to move", finder);
  dispatch(finder, "change", payload);
  dispatch(finder, "changeEnd", payload);
}

void WidgetTester::completeImage(const Finder& finder, bool loaded) {
  if (!dispatch(finder, loaded ? "load" : "error")) fail("no image to complete", finder);
}

void WidgetTester::initializeVideo(const Finder& finder, Color color) {
  // Lets an opening still under way finish and its first read queue up, as deliver can answer only
  // a read that is waiting. The drain at the end lets the player take the frame.
  _loop.runUntilIdle();
  auto* node = findKind(element(finder), "video");
  if (node == nullptr) fail("no video", finder);
  const std::string asset = node->props().value("asset", "");
  if (!_videos.deliver(asset, Duration{0}, Duration{0}, color)) fail("no frame read waiting for " + asset, finder);
  _loop.runUntilIdle();
}

void WidgetTester::setMetrics(const MediaQueryData& metrics) { _binding->setMetrics(metrics); }

// Edits a copy of the current metrics, so the other fields, the keyboard inset among them, keep
// their values. Like the setters below, it pumps no frame.
void WidgetTester::setSurfaceSize(Size size) {
  auto m = _binding->metrics();
  m.size = size;
  _binding->setMetrics(m);
}

void WidgetTester::setSafeArea(EdgeInsets insets) { _binding->setMetrics(_binding->metrics().withSafeArea(insets)); }

void WidgetTester::setTextScaleFactor(double factor) {
  auto m = _binding->metrics();
  m.textScaleFactor = factor;
  _binding->setMetrics(m);
}

void WidgetTester::setPlatformBrightness(Brightness brightness) {
  auto m = _binding->metrics();
  m.platformBrightness = brightness;
  _binding->setMetrics(m);
}

void WidgetTester::setDisableAnimations(bool disable) {
  auto m = _binding->metrics();
  m.disableAnimations = disable;
  _binding->setMetrics(m);
}

void WidgetTester::setLocales(std::vector<Locale> locales) { _binding->setDeviceLocales(std::move(locales)); }

void WidgetTester::setLifecycleState(AppLifecycleState state) {
  _binding->handleAppLifecycleStateChanged(state);
  _loop.runUntilIdle();
}

RenderNode WidgetTester::renderNode(const Finder& finder) const { return renderTarget(finder).snapshot(); }

std::string WidgetTester::dumpWidgetTree() const { return currentWidgetTreeDump(); }

const std::vector<PlatformCall>& WidgetTester::platformCalls() const {
  // A reference is returned, so the empty answer for a messenger that does not record needs an
  // object that outlives the call.
  static const std::vector<PlatformCall> none;
  auto* recording = dynamic_cast<RecordingPlatformMessenger*>(&_binding->platform());
  return recording != nullptr ? recording->calls() : none;
}

std::vector<std::string> WidgetTester::haptics() const {
  std::vector<std::string> out;
  for (const auto& call : platformCalls()) {
    if (call.method == "HapticFeedback.vibrate" && call.arguments.is_string()) {
      out.push_back(call.arguments.get<std::string>());
    }
  }
  return out;
}

// Hands out the oldest error and removes it, which keeps the destructor from failing the test for
// it; null when none is left.
std::exception_ptr WidgetTester::takeException() {
  if (_errors.empty()) return nullptr;
  auto first = _errors.front();
  _errors.erase(_errors.begin());
  return first;
}

}  // namespace tk::testing
