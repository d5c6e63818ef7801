/*
 * Tells mounted regions whether a pointer went down inside or outside them. A region's state
 * enters a per-thread list when it mounts, leaves it on dispose, and builds a box that carries its
 * id into the hit test. The pointer-down handler matches the ids of the boxes hit against that
 * list, widens the hit to whole groups, then runs the chosen callbacks.
 */
#include "toolkit/ui/widgets/tap_region.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/rendering/hit_test_result.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

namespace tap_region_detail {

class RegionState;

struct Registered {
  std::uint64_t id = 0;
  WidgetsBinding* binding = nullptr;
};

// The regions mounted on this UI thread, in mounting order. Each binding has
// its own thread, so the list is in effect the binding's.
std::vector<std::pair<Registered, RegionState*>>& registry() {
  // Made on a thread's first call. It holds bare pointers, so a state must take itself out before
  // it is destroyed.
  thread_local std::vector<std::pair<Registered, RegionState*>> regions;
  return regions;
}

std::uint64_t nextId() {
  // Ids start at 1, so the 0 of a default Registered matches no box.
  thread_local std::uint64_t last = 0;
  return ++last;
}

// The node the hit test finds: hit where its child is hit.
class RegionBox final : public Primitive<RegionBox, std::uint64_t> {
 public:
  RegionBox(std::uint64_t id, WidgetPtr child) : Primitive(id, std::move(child)) {}
  std::string_view kind() const override { return "tapRegion"; }
  bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const override {
    if (position.dx < 0 || position.dy < 0 || position.dx >= self.size().width || position.dy >= self.size().height) {
      return false;
    }
    // Nothing is added when the child lets the pointer through, so the region then counts as not
    // hit.
    if (!hitTestChildren(result, self, position)) return false;
    result.add(self, position);
    return true;
  }
};

class RegionState final : public State<TapRegion> {
 public:
  std::uint64_t id() const noexcept { return _id; }
  const std::string& group() const noexcept { return widget().options().groupId; }
  bool ownGroup() const { return widget().options().groupId.empty(); }

 protected:
  void initState() override { registry().push_back({{_id, &context().binding()}, this}); }
  void dispose() override {
    auto& regions = registry();
    std::erase_if(regions, [this](const auto& entry) { return entry.second == this; });
  }
  WidgetPtr build(BuildContext&) override { return RegionBox(_id, widget().child()); }

 private:
  std::uint64_t _id = nextId();
};

}  // namespace tap_region_detail

std::shared_ptr<StateBase> TapRegion::createState() const {
  return std::make_shared<tap_region_detail::RegionState>();
}

void TapRegion::handlePointerDown(WidgetsBinding& binding, const HitTestResult& result) {
  using namespace tap_region_detail;
  auto& regions = registry();
  if (regions.empty()) return;
  std::set<std::uint64_t> hitIds;
  for (const auto& entry : result.entries()) {
    if (const auto* box = dynamic_cast<const RegionBox*>(&entry.node->renderWidget())) hitIds.insert(box->options());
  }
  std::set<std::string> hitGroups;
  // A hit region makes its whole group inside, even if it is itself disabled: with A and B both in
  // "menu", a hit on A alone puts B inside too. Regions without a group are skipped, or the empty
  // name would join them all.
  for (const auto& [registered, state] : regions) {
    if (registered.binding == &binding && hitIds.contains(registered.id) && !state->ownGroup()) {
      hitGroups.insert(state->group());
    }
  }
  // The callbacks are picked first: one may unfocus, rebuild or remove others.
  std::vector<std::function<void()>> calls;
  for (const auto& [registered, state] : regions) {
    if (registered.binding != &binding || !state->mounted()) continue;
    const auto& options = state->widget().options();
    if (!options.enabled) continue;
    const bool inside = hitIds.contains(registered.id) || (!state->ownGroup() && hitGroups.contains(state->group()));
    const auto& call = inside ? options.onTapInside : options.onTapOutside;
    // The copy keeps the function alive, so it still runs if an earlier call removed its region.
    if (call) calls.push_back(call);
  }
  for (const auto& call : calls) call();
}

}  // namespace tk
