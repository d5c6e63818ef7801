/*
 * Turns requests from the app and the host into frames. runApp and setMetrics only mark the root
 * as pending and ask the scheduler for a frame; the scheduler then calls drawFrame, which builds,
 * lays out, paints and tells the listeners. Changes of metrics, locales and lifecycle also go
 * straight to the observers, without waiting for that frame. The thread's binding sits in a
 * thread-local pointer that the constructor sets and the destructor restores, so nested bindings
 * must be destroyed in reverse order of creation.
 */
#include "toolkit/ui/widgets_binding.hpp"

#include <algorithm>
#include <stdexcept>

#include "toolkit/ui/element.hpp"
#include "toolkit/ui/focus/focus_scope.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace tk {

namespace {
thread_local WidgetsBinding* currentBinding = nullptr;

// The top of every tree: the screen's metrics and the root focus scope.
class RootView final : public StatelessWidget {
 public:
  RootView(MediaQueryData metrics, FocusScopeNode& scope, WidgetPtr app)
      : _metrics(metrics), _scope(&scope), _app(std::move(app)) {}
  // The metrics are held by value, so a new screen size reaches the tree only through a new
  // RootView, which attachPendingRoot makes.
  WidgetPtr build(BuildContext&) const override { return MediaQuery(_metrics, FocusScope(*_scope, _app)); }

 private:
  MediaQueryData _metrics;
  FocusScopeNode* _scope;
  WidgetPtr _app;
};
}  // namespace

WidgetsBinding::WidgetsBinding(EventLoop& loop)
    : _loop(loop),
      _scheduler(std::make_shared<FrameScheduler>(loop)),
      _buildOwner(*this),
      _focusManager(std::make_shared<FocusManager>()),
      _platform(std::make_unique<RecordingPlatformMessenger>()) {
  // Runs after the member initialisers: during those, instance() still gives the outer binding, or
  // throws if there is none.
  _previous = std::exchange(currentBinding, this);
  _buildOwner.onBuildScheduled = [this] { _scheduler->scheduleFrame(); };
  _scheduler->addPersistentFrameCallback([this](Duration) { drawFrame(); });
  _focusManager->onKeyboardWanted = [this](bool wanted) {
    // Repeated requests stop here, so the platform is told of changes only. The value is set
    // before the hook runs, which therefore reads the new state from isKeyboardVisible().
    if (_keyboardVisible.value() == wanted) return;
    _platform->send({kSystemChannel, wanted ? "TextInput.show" : "TextInput.hide", nullptr});
    _keyboardVisible.setValue(wanted);
    if (onKeyboardVisibilityChanged) onKeyboardVisibilityChanged(wanted);
  };
}

WidgetsBinding::~WidgetsBinding() {
  // Unmounting can move the focus; with the callback gone, that sends no keyboard messages from a
  // binding being torn down.
  _focusManager->onKeyboardWanted = nullptr;
  if (_root) {
    _root->unmountAsRoot();
    _buildOwner.finalizeTree();
    _root.reset();
  }
  // Runs with or without a root, and before the thread's pointer is restored, so that code run by
  // unmounting can still reach this binding through instance().
  _buildOwner.finalizeTree();
  currentBinding = _previous;
}

WidgetsBinding& WidgetsBinding::instance() {
  if (currentBinding == nullptr) throw std::logic_error("no WidgetsBinding on this thread");
  return *currentBinding;
}

WidgetsBinding* WidgetsBinding::instanceOrNull() noexcept { return currentBinding; }

void WidgetsBinding::runApp(WidgetPtr app) {
  _app = std::move(app);
  _rootPending = true;
  _scheduler->scheduleFrame();
}

void WidgetsBinding::attachPendingRoot() {
  if (!_rootPending) return;
  // Cleared before the tree is touched: a runApp made while building sets it again and stays
  // pending instead of being wiped out.
  _rootPending = false;
  WidgetPtr view = RootView(_metrics, _focusManager->rootScope(), _app);
  // A null app takes the tree down. Marking the render change lets drawFrame report the now
  // childless view, although no render object is left to paint.
  if (!_app) {
    if (_root) {
      _root->unmountAsRoot();
      _root.reset();
      _buildOwner.markRenderChanged();
    }
    return;
  }
  if (_root) {
    // The new view is a RootView like the old one, so the mounted root element can take it over. A
    // metrics change comes this way too, with the same _app.
    _root->updateAsRoot(view);
    return;
  }
  _root = Element::inflate(view);
  _root->mountAsRoot(_buildOwner);
}

void WidgetsBinding::drawFrame() {
  _inFrame = true;
  // Clears the flag even when a build or paint throws. Left set, it would make requestVisualUpdate
  // ignore later requests for a frame.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{_inFrame};
  buildFrame();
  if (auto* top = _root ? _root->renderObject() : nullptr) {
    _pipeline.flushLayout(*top, _metrics.size);
    // Layout may have built (layout builders, lazy lists) and removed elements.
    _buildOwner.finalizeTree();
    if (_pipeline.needsPaint(*top)) {
      _displayList = _pipeline.paint(*top, _metrics.size, _metrics.devicePixelRatio);
      if (_displayListener) _displayListener(_displayList);
    }
  }
  // takeRenderChanged stands first so that it is called even without a listener, and outside the
  // block above so that removing the root is reported too.
  if (_buildOwner.takeRenderChanged() && _renderListener) _renderListener(renderTree());
}

void WidgetsBinding::buildFrame() {
  attachPendingRoot();
  _buildOwner.buildScope();
  _buildOwner.finalizeTree();
}

HitTestResult WidgetsBinding::hitTest(Offset position) {
  auto* top = _root ? _root->renderObject() : nullptr;
  if (top == nullptr) return HitTestResult(_pipeline);
  return _pipeline.hitTest(*top, position);
}

RenderNode WidgetsBinding::renderTree() const {
  RenderNode view;
  view.kind = "view";
  view.props["size"] = nlohmann::ordered_json::array({_metrics.size.width, _metrics.size.height});
  view.props["devicePixelRatio"] = _metrics.devicePixelRatio;
  if (_root) {
    if (auto* top = _root->renderObject()) view.children.push_back(top->snapshot());
  }
  return view;
}

void WidgetsBinding::setMetrics(const MediaQueryData& metrics) {
  if (metrics == _metrics) return;
  const bool brightnessChanged = metrics.platformBrightness != _metrics.platformBrightness;
  _metrics = metrics;
  // With neither tree nor app there is nothing to rebuild; attachPendingRoot reads the stored
  // metrics once an app comes.
  if (_root || _app) {
    _rootPending = true;
    _scheduler->scheduleFrame();
  }
  forEachObserver([&](WidgetsBindingObserver& o) {
    o.didChangeMetrics();
    if (brightnessChanged) o.didChangePlatformBrightness();
  });
}

void WidgetsBinding::setDeviceLocales(std::vector<Locale> locales) {
  if (locales == _locales) return;
  _locales = std::move(locales);
  forEachObserver([](WidgetsBindingObserver& o) { o.didChangeLocales(); });
}

void WidgetsBinding::handleAppLifecycleStateChanged(AppLifecycleState state) {
  if (state == _lifecycle) return;
  _lifecycle = state;
  // Switched before the observers hear of it, so a frame they ask for already falls under the new
  // state. Inactive still draws; hidden, paused and detached do not.
  _scheduler->setFramesEnabled(state == AppLifecycleState::resumed || state == AppLifecycleState::inactive);
  forEachObserver([state](WidgetsBindingObserver& o) { o.didChangeAppLifecycleState(state); });
}

void WidgetsBinding::addObserver(WidgetsBindingObserver& observer) {
  if (std::find(_observers.begin(), _observers.end(), &observer) == _observers.end()) {
    _observers.push_back(&observer);
  }
}

void WidgetsBinding::removeObserver(WidgetsBindingObserver& observer) { std::erase(_observers, &observer); }

template <class F>
void WidgetsBinding::forEachObserver(F&& f) {
  // Observers may come and go while being told.
  auto snapshot = _observers;
  // The copy keeps the iteration valid, and the lookup in the live list skips observers removed
  // meanwhile. With A, B and C, if A removes B, only C is still told; one added by A waits for the
  // next change.
  for (auto* o : snapshot) {
    if (std::find(_observers.begin(), _observers.end(), o) != _observers.end()) f(*o);
  }
}

void WidgetsBinding::setErrorHandler(std::function<void(std::exception_ptr)> handler) {
  // Wrapping an empty function would give a handler that looks set but throws when called, and
  // reportError would no longer fall back to the loop.
  if (!handler) {
    _errorHandler = nullptr;
    return;
  }
  _errorHandler = [handler = std::move(handler)](const ErrorDetails& details) { handler(details.exception); };
}

void WidgetsBinding::reportError(std::exception_ptr error) {
  ErrorDetails details{.exception = std::move(error)};
  try {
    details.stack = StackTrace::current(1);
  } catch (...) {
    // Without a stack the error is still reported.
  }
  reportError(details);
}

void WidgetsBinding::reportError(const ErrorDetails& details) {
  if (_errorHandler) {
    _errorHandler(details);
  } else {
    _loop.reportUncaught(details.exception, details.stack);
  }
}

// AppLifecycleListener

std::string_view toString(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::resumed: return "resumed";
    case AppLifecycleState::inactive: return "inactive";
    case AppLifecycleState::hidden: return "hidden";
    case AppLifecycleState::paused: return "paused";
    case AppLifecycleState::detached: return "detached";
  }
  return "resumed";
}

AppLifecycleListener::AppLifecycleListener(Callbacks callbacks)
    : _callbacks(std::move(callbacks)), _binding(&WidgetsBinding::instance()) {
  _binding->addObserver(*this);
}

AppLifecycleListener::~AppLifecycleListener() {
  if (WidgetsBinding::instanceOrNull() == _binding) _binding->removeObserver(*this);
}

void AppLifecycleListener::didChangeAppLifecycleState(AppLifecycleState state) {
  // The general callback comes first, then the one for the state reached. States passed over are
  // not filled in: going from resumed straight to paused calls onStateChange and onPause, but not
  // onHide.
  if (_callbacks.onStateChange) _callbacks.onStateChange(state);
  const std::function<void()>* specific = nullptr;
  switch (state) {
    case AppLifecycleState::resumed: specific = &_callbacks.onResume; break;
    case AppLifecycleState::inactive: specific = &_callbacks.onInactive; break;
    case AppLifecycleState::hidden: specific = &_callbacks.onHide; break;
    case AppLifecycleState::paused: specific = &_callbacks.onPause; break;
    case AppLifecycleState::detached: specific = &_callbacks.onDetach; break;
  }
  if (specific != nullptr && *specific) (*specific)();
}

}  // namespace tk
