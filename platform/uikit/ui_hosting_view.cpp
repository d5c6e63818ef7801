/*
 * Turns a declarative widget tree into plain subviews. Each layoutSubviews runs one frame of the
 * tree in a temporary binding at the view's own size, then a collector walks the laid-out elements
 * and records views for texts and loaded images, with empty slots for representables. The slots
 * are filled with reused or newly made views, and the subviews of the previous layout are
 * replaced. The first error from the tree or a representable is kept in _lastError instead of
 * being thrown on.
 */
#include "platform/uikit/ui_hosting_view.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/uikit/cg_drawing_view.hpp"
#include "platform/uikit/image_layer_view.hpp"
#include "platform/uikit/ui_view_representable.hpp"
#include "platform/uikit/ui_window.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace ios {

namespace ui_hosting_view_detail {

CGRect toCGRect(const tk::Rect& r) { return {{r.left, r.top}, {r.width, r.height}}; }

// The image's own pixels when decoded; else a blank bitmap of the node's box,
// so that the view still carries an image as its contents.
std::shared_ptr<const CGImage> layerImage(const tk::RawImageOptions& options, const CGRect& frame, double scale) {
  auto image = std::make_shared<CGImage>();
  const auto& data = options.data;
  // The size check keeps the loop below from reading past the end when there are fewer pixels than
  // width times height.
  if (data && !data->isSvg() && data->pixelWidth > 0 && data->pixelHeight > 0 &&
      data->argb.size() >= static_cast<std::size_t>(data->pixelWidth) * data->pixelHeight) {
    image->width = data->pixelWidth;
    image->height = data->pixelHeight;
    image->bgrx.resize(static_cast<std::size_t>(image->width) * image->height * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(image->width) * image->height; ++i) {
      const auto argb = data->argb[i];
      // Takes the colour bytes from the low end up: 0xFF102030 gives blue 0x30, green 0x20 and red
      // 0x10.
      image->bgrx[i * 4] = static_cast<std::uint8_t>(argb & 0xFF);
      image->bgrx[i * 4 + 1] = static_cast<std::uint8_t>((argb >> 8) & 0xFF);
      image->bgrx[i * 4 + 2] = static_cast<std::uint8_t>((argb >> 16) & 0xFF);
      image->bgrx[i * 4 + 3] = 0xFF;
    }
    return image;
  }
  // At least one pixel each way, so that an empty frame still gets a bitmap. A width of 10.2 at
  // scale 2 gives ceil(20.4) = 21.
  image->width = std::max(1, static_cast<int>(std::ceil(frame.size.width * scale)));
  image->height = std::max(1, static_cast<int>(std::ceil(frame.size.height * scale)));
  image->bgrx.assign(static_cast<std::size_t>(image->width) * image->height * 4, 0);
  return image;
}

// Walks the tree depth first, adding a node's own view before those of its children, so later
// views lie on top. Representables are only noted here, because their views may be reused from the
// previous layout.
struct Collector {
  double scale;
  std::vector<std::shared_ptr<UIView>> views;
  std::vector<std::pair<const UIViewRepresentable*, CGRect>> representables;
  std::vector<std::size_t> representableSlots;  // where each representable's view goes in `views`

  void visit(tk::Element& element) {
    auto* node = element.asRenderObject();
    if (node == nullptr) {
      // An element without a render object has no box of its own, but its descendants may, so the
      // walk passes through it.
      element.forEachChild([this](tk::Element& child) { visit(child); });
      return;
    }
    if (!node->hasSize()) return;
    // A child its parent does not paint is skipped with its whole subtree.
    if (auto* parent = node->renderParent(); parent && !parent->renderWidget().paintsChild(*parent, *node)) return;
    const auto frame = toCGRect(node->rectInView());
    const auto& widget = node->renderWidget();
    if (node->kind() == "text") {
      auto view = std::make_shared<CGDrawingView>(frame);
      const auto& props = node->props();
      if (auto it = props.find("text"); it != props.end() && it->is_string()) view->text = it->get<std::string>();
      views.push_back(std::move(view));
    } else if (const auto* image = dynamic_cast<const tk::RawImage*>(&widget)) {
      if (image->options().status == tk::ImageStatus::loaded) {
        auto view = std::make_shared<ImageLayerView>(frame);
        view->setLayerContents(layerImage(image->options(), frame, scale));
        views.push_back(std::move(view));
      }
    }
    node->forEachChild([this](tk::Element& child) { visit(child); });
    // After the content: the representable's view lies over it.
    if (const auto* representable = dynamic_cast<const UIViewRepresentable*>(&widget)) {
      representables.emplace_back(representable, frame);
      representableSlots.push_back(views.size());
      // The null holds the place in the stacking order until layoutSubviews fills it.
      views.push_back(nullptr);
    }
  }
};

}  // namespace ui_hosting_view_detail

namespace uhvd = ui_hosting_view_detail;

UIHostingView::UIHostingView(tk::WidgetPtr rootView, CGRect frame) : UIView(frame), _rootView(std::move(rootView)) {}

UIHostingView::~UIHostingView() = default;

void UIHostingView::layoutSubviews() {
  _lastError = nullptr;
  const double scale = window() ? window()->screenScale() : 1.0;
  uhvd::Collector collector{scale, {}, {}, {}};
  try {
    // Fetched before the local binding is made, as that one becomes the current binding.
    auto* host = tk::WidgetsBinding::instanceOrNull();
    // A binding of its own for this one frame; the host's is current again
    // once it goes.
    tk::WidgetsBinding binding(tk::EventLoop::current());
    // Starting from the host's metrics carries over the settings not replaced below. The insets
    // are cleared because the tree is laid out in this view's bounds, not the screen's.
    tk::MediaQueryData metrics = host ? host->metrics() : tk::MediaQueryData{};
    metrics.size = {bounds().size.width, bounds().size.height};
    metrics.devicePixelRatio = scale;
    metrics.padding = {};
    metrics.viewPadding = {};
    metrics.viewInsets = {};
    binding.setMetrics(metrics);
    if (host) {
      binding.setDeviceLocales(host->deviceLocales());
      binding.pipeline().setImageCache(host->pipeline().images());
      binding.pipeline().setIcons(host->pipeline().icons());
      // Text measures as the host's does; the host's binding outlives this frame.
      binding.pipeline().setTextMeasurer(std::shared_ptr<tk::TextMeasurer>(std::shared_ptr<void>(), &host->pipeline().text()));
    }
    binding.setErrorHandler([this](std::exception_ptr error) {
      if (!_lastError) _lastError = std::move(error);
    });
    if (_rootView) {
      binding.runApp(_rootView);
      binding.drawFrame();
      if (auto* root = binding.rootElement()) collector.visit(*root);
    }
  } catch (...) {
    // An error already reported to the handler came first and is kept. Views collected before the
    // throw are still shown.
    if (!_lastError) _lastError = std::current_exception();
  }

  // Representables keep their view while the same kind stands at the same place.
  std::vector<Representable> kept;
  for (std::size_t i = 0; i < collector.representables.size(); ++i) {
    const auto& [node, frame] = collector.representables[i];
    std::shared_ptr<UIView> view;
    // Matching goes by position: if the kinds were A, B and are now B, A, neither place matches
    // and both views are made anew.
    if (i < _representables.size() && _representables[i].viewKind == node->viewKind()) {
      view = _representables[i].view;
    } else {
      try {
        view = node->makeView();
      } catch (...) {
        if (!_lastError) _lastError = std::current_exception();
      }
    }
    if (view) {
      view->setFrame(frame);
      // Runs for reused views as well, after the frame is set, so that the update can rely on the
      // new size.
      try {
        node->updateView(*view);
      } catch (...) {
        if (!_lastError) _lastError = std::current_exception();
      }
    }
    // Copied first, since the next line moves the pointer away. A null view leaves its slot empty
    // and is passed over when subviews are added.
    collector.views[collector.representableSlots[i]] = view;
    kept.push_back({node->viewKind(), std::move(view)});
  }
  _representables = std::move(kept);

  for (const auto& view : _shown) {
    // A view that other code has since moved to another parent is left there.
    if (view->superview() == this) view->removeFromSuperview();
  }
  _shown.clear();
  for (auto& view : collector.views) {
    if (!view) continue;
    // Reused views were taken out above too, so adding everything again restores the tree's order
    // among them.
    addSubview(view);
    _shown.push_back(std::move(view));
  }
}

}  // namespace ios
