#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/base/json.hpp"

namespace tk {

// One node of the render tree: plain data that tests read and hosts draw.
// `props` holds the primitive's properties (sizes, colours as 0xAARRGGBB
// integers, text, styles); `handlers` names the callbacks a host may fire by id.
struct RenderNode {
  std::string kind;
  nlohmann::ordered_json props = nlohmann::ordered_json::object();
  std::vector<RenderNode> children;
  std::vector<std::pair<std::string, std::int64_t>> handlers;  // event name -> handler id

  nlohmann::ordered_json toJson() const;
  // Indented, one node per line: "kind {props}" then the children.
  std::string dump() const;

  bool operator==(const RenderNode&) const = default;
};

}  // namespace tk
