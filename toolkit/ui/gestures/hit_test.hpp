#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tk {

class RenderObjectElement;

// One node that a pointer hit, with the handler ids it offers.
struct HitEntry {
  std::string kind;
  std::vector<std::pair<std::string, std::int64_t>> handlers;

  std::int64_t handler(std::string_view event) const {
    for (const auto& [name, id] : handlers) {
      if (name == event) return id;
    }
    return 0;
  }
};

// Hit testing without geometry. The pointer is "on" a target node (the node a
// finder found, or the one a host reports), and the test walks the render tree
// from the root as a layout engine would: along the path to the target, into
// the target's own first hittable content, and through the layers of stacks
// that cover it (children without position, or positioned to fill). It honours
// ignore-pointer, absorb-pointer, offstage and the opaque/translucent/defer
// behaviours of detectors. Entries come deepest first.
class HitTester {
 public:
  static std::vector<HitEntry> hitTest(const RenderObjectElement& root, const RenderObjectElement& target);
};

}  // namespace tk
