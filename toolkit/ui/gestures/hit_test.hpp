#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

class HitTestResult;

// One node that a pointer hit, with the handler ids it offers.
struct HitEntry {
  std::string kind;
  std::vector<std::pair<std::string, std::int64_t>> handlers;
  Offset origin;  // the view position of the node's local origin (the hit point minus the local one)

  std::int64_t handler(std::string_view event) const {
    for (const auto& [name, id] : handlers) {
      if (name == event) return id;
    }
    return 0;
  }
};

// The entries a pointer dispatcher works with, from a geometric hit test
// (deepest first); ignore/absorb pointer, offstage and the behaviours of
// detectors were applied by the test itself.
class HitTester {
 public:
  static std::vector<HitEntry> entries(const HitTestResult& result, Offset viewPosition);
};

}  // namespace tk
