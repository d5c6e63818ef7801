/*
 * Keeps an image's loading state in the node's layout state and turns cache lookups into at most
 * one pending load per source. A resolve during layout returns the image at once or starts a
 * coroutine, which stores the outcome and marks the node for layout, so the next resolve finds it.
 */
#include "toolkit/ui/rendering/image_slot.hpp"

#include "toolkit/async/spawn.hpp"
#include "toolkit/image/image_cache.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"

namespace tk {

namespace {

struct ImageSlotState final : LayoutState {
  std::string source;
  std::shared_ptr<const ImageData> data;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // dies with the node
  bool pending = false;
  bool failed = false;
};

// Takes its arguments by value because the coroutine can outlive the call that started it.
Future<void> awaitImage(Future<std::shared_ptr<const ImageData>> load, std::weak_ptr<bool> alive,
                        RenderObjectElement* node, std::string source) {
  std::shared_ptr<const ImageData> data;
  bool ok = true;
  try {
    data = co_await load;
  } catch (...) {
    ok = false;
  }
  // Must come before any use of `node`, a raw pointer that says nothing about the node's lifetime.
  if (alive.expired()) co_return;
  auto* state = node->layoutStateOrNull<ImageSlotState>();
  // The node may have moved to another source during the load; a late result for the old one is
  // dropped.
  if (state == nullptr || state->source != source) co_return;
  state->pending = false;
  state->failed = !ok;
  state->data = std::move(data);
  node->markNeedsLayout();
}

}  // namespace

std::shared_ptr<const ImageData> ImageSlot::resolve(RenderObjectElement& node, RenderPipeline& pipeline,
                                                    const std::string& source, double devicePixelRatio) {
  auto& state = node.layoutState<ImageSlotState>();
  if (state.source != source) {
    state.source = source;
    state.data.reset();
    state.pending = false;
    state.failed = false;
  }
  // A failed source is not retried until the source changes.
  if (state.data || state.pending || state.failed || source.empty()) return state.data;
  auto* cache = pipeline.images();
  if (cache == nullptr) return nullptr;
  if (auto hit = cache->peek(source, devicePixelRatio)) return state.data = std::move(hit);
  // Set before the spawn, so a load finishing inside it is not marked pending again afterwards.
  state.pending = true;
  spawn(awaitImage(cache->get(source, devicePixelRatio), state.alive, &node, source));
  return nullptr;
}

bool ImageSlot::failed(const RenderObjectElement& node) {
  auto* state = node.layoutStateOrNull<ImageSlotState>();
  return state != nullptr && state->failed;
}

}  // namespace tk
