/*
 * Writes the state of the editor's render objects as JSON properties and turns JSON events from
 * the host into typed handler calls. The two frames report a caret or a selection for a block or a
 * text node, while `ImeField` reports the whole editing value and receives the edits made to it.
 * `findRenderKind` searches a render tree for an object by its kind.
 */
#include "toolkit/editor/detail/editor_render_nodes.hpp"

namespace tk::editor::detail {

void ComponentFrame::writeProps(nlohmann::ordered_json& props) const {
  props["nodeId"] = options().nodeId;
  if (const auto& s = options().blockSelection) {
    auto side = [](const UpstreamDownstreamNodePosition& p) {
      return p.affinity == TextAffinity::upstream ? "upstream" : "downstream";
    };
    // A caret is one side, such as "upstream"; a selection is a pair with the base first.
    if (s->isCollapsed()) {
      props["caret"] = side(s->base);
    } else {
      props["selection"] = {side(s->base), side(s->extent)};
    }
  }
}

void TextFrame::writeProps(nlohmann::ordered_json& props) const {
  const auto& o = options();
  props["nodeId"] = o.nodeId;
  if (o.selection) {
    // Offsets {2, 2} become a caret of 2, while {5, 2} becomes the selection [5, 2], so its
    // direction is kept.
    if (o.selection->isCollapsed()) {
      props["caret"] = o.selection->extentOffset;
    } else {
      props["selection"] = {o.selection->baseOffset, o.selection->extentOffset};
    }
  }
  if (o.composing) props["composing"] = {o.composing->baseOffset, o.composing->extentOffset};
}

void ImeField::writeProps(nlohmann::ordered_json& props) const {
  const auto& v = options().value;
  props["text"] = v.text;
  // Ranges that are not valid are left out rather than written as numbers.
  if (v.selection.isValid()) props["selection"] = {v.selection.baseOffset, v.selection.extentOffset};
  if (v.composing.isValid()) props["composing"] = {v.composing.baseOffset, v.composing.extentOffset};
  props["keyboardType"] = toString(TextInputType::multiline);
  props["textInputAction"] = toString(TextInputAction::newline);
  if (options().focused) props["focused"] = true;
}

void ImeField::describeHandlers(HandlerSet& set) const {
  // Each callback captures its own copy of the handler, so it does not depend on this object
  // staying alive.
  set.add("edit", [h = _handlers.onEdit](const nlohmann::json& p) {
    if (!h) return;
    auto range = [&p](const char* name) {
      TextSelection s;
      // The key is checked first because a const JSON object must not be indexed with a missing
      // one. Anything but two integers leaves the default selection.
      if (p.contains(name) && p[name].is_array() && p[name].size() == 2 && p[name][0].is_number_integer() &&
          p[name][1].is_number_integer()) {
        s = {p[name][0].get<int>(), p[name][1].get<int>()};
      }
      return s;
    };
    TextEditingValue v;
    v.text = p.contains("text") && p["text"].is_string() ? p["text"].get<std::string>() : std::string();
    v.selection = range("selection");
    v.composing = range("composing");
    h(std::move(v));
  });
  set.add("action", [h = _handlers.onAction](const nlohmann::json& p) {
    // A missing or non-string action is read as "done".
    if (h) h(textInputActionFromString(p.contains("action") && p["action"].is_string() ? p["action"].get<std::string>()
                                                                                        : std::string("done")));
  });
  set.add("focus", [h = _handlers.onFocus](const nlohmann::json&) {
    if (h) h();
  });
  set.add("key", [h = _handlers.onKey](const nlohmann::json& p) {
    if (!h || !p.contains("key") || !p["key"].is_string()) return;
    h(p["key"].get<std::string>(), p.value("shift", false) == true);
  });
}

// The text has no say in the size; the constraints alone decide it.
Size ImeField::performLayout(LayoutContext&, const BoxConstraints& constraints) const {
  return constraints.smallest();
}

RenderObjectElement* findRenderKind(RenderObjectElement& root, std::string_view kind) {
  if (root.kind() == kind) return &root;
  RenderObjectElement* found = nullptr;
  // Depth first, in child order. The visit cannot be stopped early, so the check on `found` keeps
  // the first match and skips the later subtrees.
  root.forEachRenderChild([&](RenderObjectElement& child) {
    if (found == nullptr) found = findRenderKind(child, kind);
  });
  return found;
}

}  // namespace tk::editor::detail
