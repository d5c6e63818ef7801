/*
 * Writes a render tree out as ordered JSON or as indented text, recursing through the children by
 * value.
 */
#include "toolkit/ui/render_node.hpp"

namespace tk {

// Empty props, handlers and children are left out, so a bare node is just its kind.
nlohmann::ordered_json RenderNode::toJson() const {
  nlohmann::ordered_json out;
  out["kind"] = kind;
  if (!props.empty()) out["props"] = props;
  if (!handlers.empty()) {
    auto& h = out["handlers"] = nlohmann::ordered_json::object();
    for (const auto& [event, id] : handlers) h[event] = id;
  }
  if (!children.empty()) {
    auto& c = out["children"] = nlohmann::ordered_json::array();
    for (const auto& child : children) c.push_back(child.toJson());
  }
  return out;
}

namespace {
// Each level indents by two spaces, so depth 2 starts at column 4. A node of kind "box" without
// props and with handler "tap" under id 7 reads "box @tap#7".
void dumpInto(const RenderNode& node, int depth, std::string& out) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += node.kind;
  if (!node.props.empty()) {
    out += ' ';
    out += node.props.dump();
  }
  for (const auto& [event, id] : node.handlers) {
    out += " @" + event + "#" + std::to_string(id);
  }
  out += '\n';
  for (const auto& child : node.children) dumpInto(child, depth + 1, out);
}
}  // namespace

std::string RenderNode::dump() const {
  std::string out;
  dumpInto(*this, 0, out);
  return out;
}

}  // namespace tk
