/*
 * Keeps session replay supplied with mask rectangles and frames for as long as the reporter lives.
 * One timer refreshes the rules; new rules and painted frames schedule a collection, which sends
 * the masks if they changed; a second timer rasterizes the display list and sends it with its own
 * masks. Without rules nothing is sent. All of it works on one shared State, which callbacks and
 * coroutines hold weakly, so that destroying the reporter ends the work at their next lock.
 */
#include "packages/vorlix_analytics/src/replay_reporter.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "toolkit/async/delay.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/paint/font_text_painter.hpp"
#include "toolkit/paint/raster_image.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/ui/element.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace vorlix {

// Shifts the channels out of each value instead of copying memory, so the result does not depend
// on byte order: 0x80402010 becomes the bytes 40, 20, 10, 80 in hex, alpha last.
std::vector<std::uint8_t> rgbaBytes(const tk::RasterImage& image) {
  std::vector<std::uint8_t> bytes(image.argb.size() * 4);
  std::uint8_t* out = bytes.data();
  for (const std::uint32_t pixel : image.argb) {
    out[0] = static_cast<std::uint8_t>(pixel >> 16);
    out[1] = static_cast<std::uint8_t>(pixel >> 8);
    out[2] = static_cast<std::uint8_t>(pixel);
    out[3] = static_cast<std::uint8_t>(pixel >> 24);
    out += 4;
  }
  return bytes;
}

struct ReplayMaskReporter::State : std::enable_shared_from_this<State> {
  RulesSource rulesSource;
  MasksSink masksSink;
  FrameSink frameSink;
  Rasterizer rasterizer;
  std::unique_ptr<tk::CairoRasterizer> cairo;

  tk::WidgetsBinding* binding = nullptr;
  bool started = false;
  tk::Timer rulesTimer;
  tk::Timer frameTimer;
  tk::Timer pendingCollection;
  bool collectionPending = false;
  bool frameInFlight = false;
  std::optional<ReplayMaskRules> rules;
  // Optional because an empty list is a real message: unset means the next collection must send,
  // even if there is nothing to mask.
  std::optional<ReplayMaskList> lastSent;
  std::optional<tk::Clock::Monotonic> lastCollection;

  tk::RenderObjectElement* renderView() const {
    auto* root = binding != nullptr ? binding->rootElement() : nullptr;
    return root != nullptr ? root->renderObject() : nullptr;
  }

  // Needs a binding; computeMasks calls it only after renderView has found a view, which implies
  // one.
  [[nodiscard]] tk::Size viewSize() const { return binding->metrics().size; }

  [[nodiscard]] ReplayMaskList computeMasks() const {
    auto* view = renderView();
    if (view == nullptr || !rules) return {};
    const auto size = viewSize();
    try {
      return flattenMaskRects(collectMaskRects(*view, size, *rules));
    } catch (...) {
      // Better too much hidden than a private field shown.
      return {0, 0, size.width, size.height};
    }
  }

  void refreshRules() {
    asyncRefreshRules(weak_from_this()).ignore();
  }

  static tk::Future<void> asyncRefreshRules(std::weak_ptr<State> weak) {
    std::optional<ReplayMaskRules> answer;
    {
      auto self = weak.lock();
      if (!self) co_return;
      auto source = self->rulesSource;
      // No strong reference is held across the await, so a slow answer cannot keep the state alive
      // after the reporter is gone.
      self.reset();
      try {
        answer = co_await source();
      } catch (...) {
        // A failed request counts as no rules, which stops collections and frames until a later
        // refresh succeeds.
        answer.reset();
      }
    }
    auto self = weak.lock();
    if (!self) co_return;
    self->rules = answer;
    // Forces a send after each refresh, even when the rules and the masks are the same as before.
    self->lastSent.reset();
    self->scheduleCollection();
  }

  // Merges requests: while one collection is pending, further calls add nothing, and the pending
  // one reads the tree only when it runs. The delay is what remains of the minimum gap; were the
  // gap 100 ms and 30 ms had passed, it would be 70 ms, and after 130 ms it is zero, not negative.
  void scheduleCollection() {
    if (!rules || collectionPending) return;
    tk::Clock::Monotonic delay{0};
    if (lastCollection) {
      const auto since = binding->loop().clock().monotonic() - *lastCollection;
      delay = std::max(tk::Clock::Monotonic{0},
                       std::chrono::duration_cast<tk::Clock::Monotonic>(kMinCollectionGap) - since);
    }
    collectionPending = true;
    pendingCollection = tk::Timer::once(delay, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->collectAndSend();
    });
  }

  void collectAndSend() {
    // Cleared before the early return, or a missing view would block later collections for good.
    collectionPending = false;
    if (!rules || renderView() == nullptr) return;
    lastCollection = binding->loop().clock().monotonic();
    auto masks = computeMasks();
    if (lastSent && *lastSent == masks) return;
    // Noted before the send completes, so an unchanged list is not sent again meanwhile; sendMasks
    // forgets it if the sink fails, and the next collection then sends anew.
    lastSent = masks;
    sendMasks(weak_from_this(), masksSink, std::move(masks)).ignore();
  }

  static tk::Future<void> sendMasks(std::weak_ptr<State> weak, MasksSink sink, ReplayMaskList masks) {
    bool failed = false;
    try {
      co_await sink(std::move(masks));
    } catch (...) {
      failed = true;
    }
    if (!failed) co_return;
    if (auto self = weak.lock()) self->lastSent.reset();
  }

  void captureFrame() {
    if (!rules || !rules->captureFrames || frameInFlight) return;
    if (renderView() == nullptr || binding->lifecycleState() != tk::AppLifecycleState::resumed) return;
    // Nothing painted yet: no picture to take.
    const auto& painted = binding->displayList().size;
    if (!(painted.width > 0) || !(painted.height > 0)) return;
    // At most one frame is under way; ticks that arrive during a slow rasterization or send are
    // skipped rather than queued.
    frameInFlight = true;
    asyncCaptureFrame(weak_from_this()).ignore();
  }

  static tk::Future<void> asyncCaptureFrame(std::weak_ptr<State> weak) {
    try {
      auto self = weak.lock();
      if (!self) co_return;
      // Computed in the same turn as the display list is handed over, before any await, so the
      // rectangles belong to the picture taken and not to a later layout.
      auto masks = self->computeMasks();
      const double ratio = self->binding->metrics().devicePixelRatio;
      // A ratio that is not positive counts as 1, and the cap limits the size of the frame on
      // dense screens.
      const double scale = std::min(kMaxFramePixelRatio, ratio > 0 ? ratio : 1.0);
      auto raster = self->rasterizer(self->binding->displayList(), scale);
      auto sink = self->frameSink;
      self.reset();
      auto image = co_await raster;
      self = weak.lock();
      if (!self) co_return;
      // The rules may have been withdrawn during the await; the finished picture is then dropped.
      if (!image.empty() && self->rules) {
        ReplayFrame frame{.rgba = rgbaBytes(image),
                          .width = image.width,
                          .height = image.height,
                          .rects = std::move(masks)};
        self.reset();
        co_await sink(std::move(frame));
      }
    } catch (...) {
      // A failed frame is dropped; the next tick tries again.
    }
    // Reached after success and failure alike; the early exits above happen only when the state is
    // gone and no flag is left to clear.
    if (auto self = weak.lock()) self->frameInFlight = false;
  }

  // Builds the rasterizer on first use and keeps it for later frames. Text is painted with the
  // pipeline's own fonts when its measurer is the Pango one; otherwise the painter stays
  // default-constructed.
  tk::Future<tk::RasterImage> rasterizeWithCairo(const tk::DisplayList& list, double scale) {
    if (!cairo) {
      tk::TextPainter painter;
      if (const auto* pango = dynamic_cast<const tk::PangoTextMeasurer*>(&binding->pipeline().text())) {
        painter = tk::fontTextPainter(pango->fonts());
      }
      cairo = std::make_unique<tk::CairoRasterizer>(std::move(painter));
    }
    return tk::Future<tk::RasterImage>::value(cairo->rasterize(list, scale));
  }
};

ReplayMaskReporter::ReplayMaskReporter(RulesSource rulesSource, MasksSink masksSink, FrameSink frameSink)
    : _state(std::make_shared<State>()) {
  _state->rulesSource = std::move(rulesSource);
  _state->masksSink = std::move(masksSink);
  _state->frameSink = std::move(frameSink);
}

ReplayMaskReporter::~ReplayMaskReporter() = default;

void ReplayMaskReporter::setRasterizer(Rasterizer rasterizer) { _state->rasterizer = std::move(rasterizer); }

// Does nothing once started. With no binding given or found it leaves `started` false, so a later
// call can try again. A rasterizer set beforehand is kept.
void ReplayMaskReporter::start(tk::WidgetsBinding* binding) {
  auto& state = *_state;
  if (state.started) return;
  state.binding = binding != nullptr ? binding : tk::WidgetsBinding::instanceOrNull();
  if (state.binding == nullptr) return;
  state.started = true;
  if (!state.rasterizer) {
    // Held weakly because the state owns this function; a strong pointer would form a cycle and
    // the state would never be freed.
    state.rasterizer = [weak = std::weak_ptr<State>(_state)](const tk::DisplayList& list, double scale) {
      auto self = weak.lock();
      if (!self) return tk::Future<tk::RasterImage>::value(tk::RasterImage{});
      return self->rasterizeWithCairo(list, scale);
    };
  }
  std::weak_ptr<State> weak = _state;
  // Persistent callbacks cannot be removed: this one outlives the reporter harmlessly.
  state.binding->addPersistentFrameCallback([weak](tk::Duration) {
    if (auto self = weak.lock()) self->scheduleCollection();
  });
  state.rulesTimer = tk::Timer::periodic(kRulesRefresh, [weak] {
    if (auto self = weak.lock()) self->refreshRules();
  });
  state.frameTimer = tk::Timer::periodic(kFrameInterval, [weak] {
    if (auto self = weak.lock()) self->captureFrame();
  });
  // Asks for the rules at once, since the periodic timer first fires a full interval from now.
  state.refreshRules();
}

bool ReplayMaskReporter::started() const noexcept { return _state->started; }

std::optional<ReplayMaskRules> ReplayMaskReporter::rules() const { return _state->rules; }

ReplayMaskList ReplayMaskReporter::computeMasks() const { return _state->computeMasks(); }

}  // namespace vorlix
