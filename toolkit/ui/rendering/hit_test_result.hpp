#pragma once

#include <vector>

#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

class RenderObjectElement;
class RenderPipeline;

// The nodes under a point, deepest first, each with the point in its own
// coordinates.
struct HitTestEntry {
  RenderObjectElement* node = nullptr;
  Offset localPosition;
};

class HitTestResult {
 public:
  explicit HitTestResult(RenderPipeline& pipeline) : _pipeline(pipeline) {}
  // Tests `node` (a child of the node testing) at `position` in the child's coordinates.
  bool hitTestChild(RenderObjectElement& node, Offset position);
  void add(RenderObjectElement& node, Offset position) { _entries.push_back({&node, position}); }
  const std::vector<HitTestEntry>& entries() const noexcept { return _entries; }

 private:
  RenderPipeline& _pipeline;
  std::vector<HitTestEntry> _entries;
};

}  // namespace tk
