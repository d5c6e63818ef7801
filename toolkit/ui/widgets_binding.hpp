#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/ui/app_lifecycle.hpp"
#include "toolkit/ui/build_owner.hpp"
#include "toolkit/ui/error_details.hpp"
#include "toolkit/ui/focus/focus_manager.hpp"
#include "toolkit/ui/frame_scheduler.hpp"
#include "toolkit/ui/handler_registry.hpp"
#include "toolkit/l10n/locale.hpp"
#include "toolkit/ui/platform_messenger.hpp"
#include "toolkit/ui/render_node.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widget.hpp"
#include "toolkit/ui/widgets/media_query.hpp"

namespace tk {

class Element;

// The toolkit's tie to one event loop: the frame pump, the element tree and
// its build owner, the screen's metrics, the app lifecycle, focus, the handler
// ids of the render tree and the platform calls. One per UI thread:
// `instance()` is the binding of the calling thread, as EventLoop::current()
// is its loop. Create it after the loop and destroy it before.
class WidgetsBinding {
 public:
  explicit WidgetsBinding(EventLoop& loop = EventLoop::current());
  WidgetsBinding(const WidgetsBinding&) = delete;
  WidgetsBinding& operator=(const WidgetsBinding&) = delete;
  ~WidgetsBinding();

  static WidgetsBinding& instance();
  static WidgetsBinding* instanceOrNull() noexcept;

  EventLoop& loop() const noexcept { return _loop; }

  // Shows `app`, replacing what was shown; the tree is built in the next frame.
  void runApp(WidgetPtr app);
  Element* rootElement() const noexcept { return _root.get(); }

  // Frames.
  FrameScheduler& scheduler() noexcept { return *_scheduler; }
  std::weak_ptr<FrameScheduler> schedulerHandle() const { return _scheduler; }
  void scheduleFrame() { _scheduler->scheduleFrame(); }
  void addPostFrameCallback(FrameScheduler::FrameCallback callback) {
    _scheduler->addPostFrameCallback(std::move(callback));
  }
  // Runs at every frame from now on, after the frame's build, layout and paint.
  void addPersistentFrameCallback(FrameScheduler::FrameCallback callback) {
    _scheduler->addPersistentFrameCallback(std::move(callback));
  }
  // A frame's work: builds what is dirty, unmounts what was removed, lays out
  // and paints what changed.
  void drawFrame();
  // The build phase alone: the pending root, dirty elements, unmounting.
  void buildFrame();
  // A node needs layout or paint: a frame unless one is being drawn.
  void requestVisualUpdate() {
    if (!_inFrame) _scheduler->scheduleFrame();
  }
  BuildOwner& buildOwner() noexcept { return _buildOwner; }

  // The render tree as data: a "view" node (size and pixel ratio) over the app's nodes.
  RenderNode renderTree() const;
  // Called after a frame that changed the render tree (a host redraws then).
  void setRenderListener(std::function<void(const RenderNode&)> listener) { _renderListener = std::move(listener); }
  HandlerRegistry& handlers() noexcept { return _handlers; }

  // Layout, paint and hit testing.
  RenderPipeline& pipeline() noexcept { return _pipeline; }
  // The last frame's display list (what the view shows).
  const DisplayList& displayList() const noexcept { return _displayList; }
  // Called after a frame that painted something (a host redraws then).
  void setDisplayListener(std::function<void(const DisplayList&)> listener) { _displayListener = std::move(listener); }
  // The render nodes under a point of the view, deepest first.
  HitTestResult hitTest(Offset position);
  bool dispatchEvent(HandlerRegistry::Id id, const nlohmann::json& payload = nlohmann::json::object()) {
    return _handlers.dispatch(id, payload);
  }

  // The screen, as the host reports it.
  const MediaQueryData& metrics() const noexcept { return _metrics; }
  void setMetrics(const MediaQueryData& metrics);
  const std::vector<Locale>& deviceLocales() const noexcept { return _locales; }
  void setDeviceLocales(std::vector<Locale> locales);

  // App lifecycle; frames run only while the app is visible.
  AppLifecycleState lifecycleState() const noexcept { return _lifecycle; }
  void handleAppLifecycleStateChanged(AppLifecycleState state);
  void addObserver(WidgetsBindingObserver& observer);
  void removeObserver(WidgetsBindingObserver& observer);

  // Focus and the on-screen keyboard.
  FocusManager& focusManager() noexcept { return *_focusManager; }
  std::weak_ptr<FocusManager> focusManagerHandle() const { return _focusManager; }
  ValueNotifier<bool>& keyboardVisibility() noexcept { return _keyboardVisible; }
  bool isKeyboardVisible() const noexcept { return _keyboardVisible.value(); }
  // Called when the keyboard shows or hides (the harness applies its inset).
  std::function<void(bool visible)> onKeyboardVisibilityChanged;

  // Platform calls (haptics, keyboard) go through this; it records by default.
  PlatformMessenger& platform() noexcept { return *_platform; }
  void setPlatform(std::unique_ptr<PlatformMessenger> platform) { _platform = std::move(platform); }

  // Errors of builds and frame callbacks; the loop's uncaught-error handler by default.
  using ErrorHandler = std::function<void(const ErrorDetails&)>;
  void setErrorHandler(ErrorHandler handler) { _errorHandler = std::move(handler); }
  void setErrorHandler(std::function<void(std::exception_ptr)> handler);
  void setErrorHandler(std::nullptr_t) { _errorHandler = nullptr; }
  // The current handler (null when none), so that another can go in front of it.
  [[nodiscard]] const ErrorHandler& errorHandler() const noexcept { return _errorHandler; }
  // With the stack of the caller.
  void reportError(std::exception_ptr error);
  void reportError(const ErrorDetails& details);

 private:
  void attachPendingRoot();
  template <class F>
  void forEachObserver(F&& f);

  EventLoop& _loop;
  WidgetsBinding* _previous = nullptr;
  std::shared_ptr<FrameScheduler> _scheduler;
  HandlerRegistry _handlers;
  BuildOwner _buildOwner;
  std::shared_ptr<FocusManager> _focusManager;
  std::unique_ptr<PlatformMessenger> _platform;
  MediaQueryData _metrics;
  std::vector<Locale> _locales{Locale("en", "US")};
  AppLifecycleState _lifecycle = AppLifecycleState::resumed;
  std::vector<WidgetsBindingObserver*> _observers;
  ValueNotifier<bool> _keyboardVisible{false};
  std::function<void(const RenderNode&)> _renderListener;
  std::function<void(const DisplayList&)> _displayListener;
  RenderPipeline _pipeline;
  DisplayList _displayList;
  bool _inFrame = false;
  ErrorHandler _errorHandler;
  WidgetPtr _app;
  bool _rootPending = false;
  std::unique_ptr<Element> _root;
};

}  // namespace tk
