#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tl/expected.hpp>
#include <utility>

#include "platform/ios/view_environment.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/ui/render_node.hpp"

namespace ios {

// What a live activity's views are built from: the attributes fixed when the
// activity started and its latest content state.
template <typename Attributes>
struct ActivityViewContext {
  Attributes attributes;
  typename Attributes::ContentState state;
  bool isStale = false;
};

// Colours are 0xAARRGGBB.
struct LockScreenPresentation {
  tk::RenderNode view;
  std::optional<std::uint32_t> activityBackgroundTint;
  std::optional<std::uint32_t> activitySystemActionForegroundColor;
};

// The island's regions. An expanded region that is absent was not declared;
// a declared region may still hold an empty view.
struct DynamicIsland {
  std::optional<tk::RenderNode> expandedLeading;
  std::optional<tk::RenderNode> expandedTrailing;
  std::optional<tk::RenderNode> expandedCenter;
  std::optional<tk::RenderNode> expandedBottom;
  tk::RenderNode compactLeading;
  tk::RenderNode compactTrailing;
  tk::RenderNode minimal;
  std::optional<std::uint32_t> keylineTint;
};

struct ActivityPresentation {
  LockScreenPresentation lockScreen;
  DynamicIsland dynamicIsland;
};

// The live-activity widget for one attributes type. `Attributes` provides
// `static constexpr std::string_view typeName`, `static
// tl::expected<Attributes, std::string> decode(const nlohmann::json&)` (its
// coded form, as the app that starts the activity encodes it) and a
// `ContentState` with the same `decode`.
class ActivityConfiguration {
 public:
  template <typename Attributes, typename LockScreen, typename Island>
  static ActivityConfiguration forAttributes(LockScreen lockScreen, Island island) {
    ActivityConfiguration out;
    out._attributesType = std::string{Attributes::typeName};
    out._render = [lockScreen = std::move(lockScreen), island = std::move(island)](
                      const nlohmann::json& codedAttributes, const nlohmann::json& codedState,
                      const ViewEnvironment& environment) -> tl::expected<ActivityPresentation, std::string> {
      auto attributes = Attributes::decode(codedAttributes);
      if (!attributes) return tl::unexpected{"cannot decode the attributes: " + attributes.error()};
      auto state = Attributes::ContentState::decode(codedState);
      if (!state) return tl::unexpected{"cannot decode the content state: " + state.error()};
      const ActivityViewContext<Attributes> context{std::move(*attributes), std::move(*state), false};
      return ActivityPresentation{lockScreen(context, environment), island(context, environment)};
    };
    return out;
  }

  [[nodiscard]] const std::string& attributesType() const { return _attributesType; }

  // Both presentations, built afresh as the system does at every render.
  [[nodiscard]] tl::expected<ActivityPresentation, std::string> render(const nlohmann::json& codedAttributes,
                                                                       const nlohmann::json& codedState,
                                                                       const ViewEnvironment& environment) const {
    return _render(codedAttributes, codedState, environment);
  }

 private:
  ActivityConfiguration() = default;

  std::string _attributesType;
  std::function<tl::expected<ActivityPresentation, std::string>(const nlohmann::json&, const nlohmann::json&,
                                                                const ViewEnvironment&)>
      _render;
};

}  // namespace ios
