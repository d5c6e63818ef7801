#pragma once

#include <memory>
#include <string>

#include "toolkit/paint/display_list.hpp"

namespace tk {

class RenderObjectElement;
class RenderPipeline;

// The decoded image a node shows, from the pipeline's image cache. A miss
// starts the load and lays the node out again when the image arrives (if the
// node is still there); without a cache (headless tests) there is no image.
class ImageSlot {
 public:
  static std::shared_ptr<const ImageData> resolve(RenderObjectElement& node, RenderPipeline& pipeline,
                                                  const std::string& source, double devicePixelRatio = 1);
  // Whether the last load of the node's source failed.
  static bool failed(const RenderObjectElement& node);
};

}  // namespace tk
