/*
 * Converts geometric hits into self-contained entries for the dispatcher, keeping their order.
 */
#include "toolkit/ui/gestures/hit_test.hpp"

#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/rendering/hit_test_result.hpp"

namespace tk {

std::vector<HitEntry> HitTester::entries(const HitTestResult& result, Offset viewPosition) {
  std::vector<HitEntry> out;
  out.reserve(result.entries().size());
  for (const auto& e : result.entries()) {
    // A hit at view x 100 and local x 30 puts the node's origin at 70.
    out.push_back(HitEntry{std::string(e.node->kind()), e.node->handlers(), viewPosition - e.localPosition});
  }
  return out;
}

}  // namespace tk
