/*
 * Mirrors the toolkit's binding into a window scene: a key window, its drawing surface, a keyboard
 * window and the application's state. The state observes the binding, so metrics and lifecycle
 * changes are pushed into the scene as they come, while the keyboard is followed through a
 * listener of its own. Drawing runs the other way: the surface's painter pulls the binding's last
 * display list when it is asked to draw. Pointers become touches, kept by id until they go up or
 * are cancelled. attach() sets up the painter, listener and observer, which refer back to the
 * state, and detach() must undo them before it goes.
 */
#include "platform/host/window_scene_host.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/uikit/run_loop.hpp"
#include "platform/uikit/tk_surface_view.hpp"
#include "platform/uikit/tk_text_input_view.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/ui_remote_keyboard_window.hpp"
#include "platform/uikit/ui_window.hpp"
#include "platform/uikit/ui_window_scene.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/paint/font_text_painter.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/ui/app_lifecycle.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace platform::host {

namespace window_scene_host_detail {

// Above the app's windows, as the system keyboard is.
constexpr double kKeyboardWindowLevel = 10'000'000;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// The binding's last frame drawn into `cr` (whose units are the view's
// points) at the context's own pixel density, so a 3x capture stays sharp.
void paintLastFrame(cairo_t* cr, tk::WidgetsBinding& binding, tk::CairoRasterizer& rasterizer) {
  const auto& list = binding.displayList();
  double dx = 1, dy = 0;
  // The length in device pixels of a one-point step: a context scaled by 3 gives (3, 0) and so 3,
  // and hypot keeps that right under rotation.
  cairo_user_to_device_distance(cr, &dx, &dy);
  const double scale = std::hypot(dx, dy);
  // Written as a negation so that a NaN scale leaves here too. An empty frame would give
  // cairo_scale a zero factor, which puts the context in an error state.
  if (!(scale > 0) || list.size.width <= 0 || list.size.height <= 0) return;
  auto image = rasterizer.rasterize(list, scale);
  if (image.empty()) return;
  // Wraps the pixels without copying them, at four bytes a pixel with no padding between rows, so
  // the image must outlive this surface.
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> source(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(image.argb.data()), CAIRO_FORMAT_ARGB32, image.width, image.height,
      image.width * 4));
  if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS) return;
  cairo_save(cr);
  // From image pixels back to points: a 100-point frame rasterized 300 pixels wide is scaled by
  // 1/3, and the context's own 3x then puts one image pixel on one device pixel.
  cairo_scale(cr, list.size.width / image.width, list.size.height / image.height);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  // The source reads `image`'s pixels: finished with them before they go.
  cairo_surface_finish(source.get());
}

}  // namespace window_scene_host_detail

namespace wsh = window_scene_host_detail;

struct WindowSceneHost::State final : tk::WidgetsBindingObserver {
  tk::WidgetsBinding& binding;
  std::shared_ptr<ios::UIWindowScene> scene = std::make_shared<ios::UIWindowScene>();
  std::shared_ptr<ios::UIWindow> window = std::make_shared<ios::UIWindow>();
  std::shared_ptr<ios::TkSurfaceView> surface = std::make_shared<ios::TkSurfaceView>();
  // Set just while the keyboard is up; the text input below is made and dropped together with it.
  std::shared_ptr<ios::UIRemoteKeyboardWindow> keyboard;
  std::shared_ptr<ios::TkTextInputView> textInput;
  std::unique_ptr<tk::CairoRasterizer> rasterizer;
  tk::ScopedListener keyboardListener;
  struct Touch {
    std::unique_ptr<ios::UITouch> touch;
    // Set by the first move. The main run loop is tracking while some open touch has it.
    bool moved = false;
  };
  // The pointers now down, by the page's id. Each touch sits behind a pointer, so the window sees
  // the same address from began to ended.
  std::map<std::int64_t, Touch> touches;

  explicit State(tk::WidgetsBinding& b) : binding(b) {}

  // The window gets its size before the application learns of the scene. The present lifecycle and
  // keyboard states are then applied by hand, without waiting for a change to be reported.
  void attach() {
    scene->addWindow(window);
    window->setRootView(surface);
    window->makeKeyAndVisible();
    surface->painter = [this](cairo_t* cr) {
      if (!rasterizer) {
        tk::TextPainter text;
        // Text is drawn with the fonts it was measured with. With a measurer other than Pango's,
        // the rasterizer gets a default text painter.
        if (const auto* pango = dynamic_cast<const tk::PangoTextMeasurer*>(&binding.pipeline().text())) {
          text = tk::fontTextPainter(pango->fonts());
        }
        rasterizer = std::make_unique<tk::CairoRasterizer>(std::move(text));
      }
      wsh::paintLastFrame(cr, binding, *rasterizer);
    };
    didChangeMetrics();
    ios::UIApplication::shared().connectScene(scene);
    didChangeAppLifecycleState(binding.lifecycleState());
    keyboardListener = tk::ScopedListener(binding.keyboardVisibility(), [this] { followKeyboard(); });
    followKeyboard();
    binding.addObserver(*this);
  }

  // Callbacks from the binding stop first. Open touches are cancelled while the scene is still
  // connected, and the painter is cleared because others may hold the surface longer than the
  // state it captures.
  void detach() {
    binding.removeObserver(*this);
    keyboardListener.reset();
    cancelTouches();
    surface->painter = nullptr;
    ios::UIApplication::shared().disconnectScene(scene.get());
  }

  void didChangeMetrics() override {
    const auto& metrics = binding.metrics();
    window->setFrame(ios::CGRect::make(0, 0, metrics.size.width, metrics.size.height));
    window->setScreenScale(metrics.devicePixelRatio);
    surface->setFrame(window->bounds());
    if (keyboard) placeKeyboard();
  }

  // States not named below, such as hidden and paused, leave both at background; detached differs
  // only in that the scene becomes unattached.
  void didChangeAppLifecycleState(tk::AppLifecycleState state) override {
    using App = ios::UIApplication::State;
    using Scene = ios::UIScene::ActivationState;
    auto app = App::background;
    auto activation = Scene::background;
    if (state == tk::AppLifecycleState::resumed) {
      app = App::active;
      activation = Scene::foregroundActive;
    } else if (state == tk::AppLifecycleState::inactive) {
      app = App::inactive;
      activation = Scene::foregroundInactive;
    } else if (state == tk::AppLifecycleState::detached) {
      activation = Scene::unattached;
    }
    // The scene first: observers of the application find it as it now is.
    scene->setActivationState(activation);
    // Touches don't survive leaving the active state: they are cancelled before the application
    // reports its new one.
    if (app != App::active) cancelTouches();
    ios::UIApplication::shared().setApplicationState(app);
  }

  void placeKeyboard() {
    const auto bounds = window->bounds();
    const double inset = binding.metrics().viewInsets.bottom;
    // In a window 800 points high, no inset gives a height of 291 from y = 509, and an inset of
    // 300 starts at y = 500. The window's own height is the upper limit.
    const double height = std::min(bounds.height(), inset > 0 ? inset : kDefaultKeyboardHeight);
    keyboard->setFrame(ios::CGRect::make(0, bounds.height() - height, bounds.width(), height));
  }

  // Acts only when the keyboard's visibility and the window's existence disagree, so a repeated
  // notice changes nothing. The keyboard window is sized before it joins the scene.
  void followKeyboard() {
    const bool up = binding.isKeyboardVisible();
    if (up && !keyboard) {
      keyboard = std::make_shared<ios::UIRemoteKeyboardWindow>();
      keyboard->setWindowLevel(wsh::kKeyboardWindowLevel);
      keyboard->setScreenScale(window->screenScale());
      placeKeyboard();
      scene->addWindow(keyboard);
      textInput = std::make_shared<ios::TkTextInputView>(ios::CGRect::make(0, 0, 1, 1));
      textInput->setHidden(true);
      surface->addSubview(textInput);
    } else if (!up && keyboard) {
      scene->removeWindow(keyboard.get());
      keyboard.reset();
      textInput->removeFromSuperview();
      textInput.reset();
    }
  }

  // All open touches are cancelled in one event. The map is cleared only afterwards, as the window
  // is handed raw pointers to touches the map owns.
  void cancelTouches() {
    if (touches.empty()) return;
    std::vector<const ios::UITouch*> open;
    for (const auto& [id, entry] : touches) open.push_back(entry.touch.get());
    window->sendTouchesCancelled(open);
    touches.clear();
    ios::RunLoop::main().setTracking(false);
  }

  void pointer(PointerPhase phase, std::int64_t id, std::optional<ios::CGPoint> at) {
    auto it = touches.find(id);
    switch (phase) {
      case PointerPhase::down: {
        // A second down for an open id is dropped, as is one without a position; moves and ups of
        // unknown ids are dropped below. So a touch begins once, before anything else is sent for
        // it.
        if (it != touches.end() || !at) return;
        auto& entry = touches[id];
        entry.touch = std::make_unique<ios::UITouch>(window.get(), *at);
        window->sendTouchesBegan({entry.touch.get()});
        return;
      }
      case PointerPhase::move:
        if (it == touches.end() || !at) return;
        it->second.touch->moveTo(*at);
        it->second.moved = true;
        ios::RunLoop::main().setTracking(true);
        window->sendTouchesMoved({it->second.touch.get()});
        return;
      case PointerPhase::up:
      case PointerPhase::cancel: {
        if (it == touches.end()) return;
        // Taken out of the map before sending: the local entry keeps the touch alive through the
        // call, and the check below sees only the touches that remain.
        auto entry = std::move(it->second);
        touches.erase(it);
        if (at) entry.touch->moveTo(*at);
        if (phase == PointerPhase::up) {
          window->sendTouchesEnded({entry.touch.get()});
        } else {
          window->sendTouchesCancelled({entry.touch.get()});
        }
        // With one finger dragged and another resting, lifting the dragged one ends tracking; with
        // two dragged, it goes on until the second is lifted.
        if (std::none_of(touches.begin(), touches.end(), [](const auto& t) { return t.second.moved; })) {
          ios::RunLoop::main().setTracking(false);
        }
        return;
      }
    }
  }
};

WindowSceneHost::WindowSceneHost(tk::WidgetsBinding& binding) : _state(std::make_shared<State>(binding)) {
  _state->attach();
}

WindowSceneHost::~WindowSceneHost() { _state->detach(); }

void WindowSceneHost::pointer(PointerPhase phase, std::int64_t id, std::optional<ios::CGPoint> at) {
  _state->pointer(phase, id, at);
}

const std::shared_ptr<ios::UIWindowScene>& WindowSceneHost::scene() const { return _state->scene; }
const std::shared_ptr<ios::UIWindow>& WindowSceneHost::window() const { return _state->window; }
const std::shared_ptr<ios::TkSurfaceView>& WindowSceneHost::surface() const { return _state->surface; }

}  // namespace platform::host
