/*
 * Turns the shown render tree into two JSON messages: the list of labelled nodes for the page's
 * overlay, and the state of its input element. semanticsMessage() and focusedTextField() both walk
 * the tree through forEachShownFrom(), whose visitor decides whether to go below a node. The node
 * that focusedTextField() finds is meant for textInputMessage(), which tests it again before
 * reading it. Nothing is kept between calls: props, handler ids and rectangles are read afresh.
 */
#include "host/page_semantics.hpp"

#include "toolkit/base/json.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/shown_children.hpp"
#include "toolkit/ui/widgets/semantics.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

namespace host {

namespace page_semantics_detail {

using nlohmann::json;

// Written as left, top, width, height: a rectangle from (10, 20) to (110, 50) becomes [10, 20,
// 100, 30].
json rectJson(const tk::Rect& r) { return json::array({r.left, r.top, r.width, r.height}); }

bool visible(const tk::Rect& r) { return r.width > 0 && r.height > 0; }

constexpr std::string_view kTextFieldKind = "textField";

// A missing prop and one of another type both read as empty, which textInputMessage() takes as
// unset and replaces with a default.
std::string stringProp(const tk::RenderObjectElement& node, const char* name) {
  const auto& props = node.props();
  auto it = props.find(name);
  return it != props.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts; a missing prop, 1 or "true" reads as false.
bool flagProp(const tk::RenderObjectElement& node, const char* name) {
  const auto& props = node.props();
  auto it = props.find(name);
  return it != props.end() && it->is_boolean() && it->get<bool>();
}

// A [base, extent] pair of offsets as the node wrote it, or null.
json rangeProp(const tk::RenderObjectElement& node, const char* name) {
  const auto& props = node.props();
  auto it = props.find(name);
  if (it == props.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
      !(*it)[1].is_number_integer()) {
    return nullptr;
  }
  const auto base = (*it)[0].get<std::int64_t>();
  const auto extent = (*it)[1].get<std::int64_t>();
  // A negative offset drops the whole pair. The order is kept, so a backward selection such as [5,
  // 2] passes through as it is.
  if (base < 0 || extent < 0) return nullptr;
  return json::array({base, extent});
}

// Handler id 0 means the node has no such handler, so a focused field that takes no edits is not
// an input here.
bool isFocusedInput(const tk::RenderObjectElement& node) {
  return node.kind() == kTextFieldKind && flagProp(node, "focused") && node.handlerId("edit") != 0;
}

// Render nodes as shown (tk::forEachShownChild), in paint order; `visit`
// answers whether to go below the node.
template <class F>
void forEachShownFrom(tk::Element* root, F& visit) {
  if (root == nullptr) return;
  // An element without a render object is passed through to its children; a false from `visit`
  // cuts off the whole subtree.
  if (auto* r = root->asRenderObject(); r != nullptr && !visit(*r)) return;
  tk::forEachShownChild(*root, [&](tk::Element& child) { forEachShownFrom(&child, visit); });
}

}  // namespace page_semantics_detail

using page_semantics_detail::json;

nlohmann::json semanticsMessage(tk::Element* root) {
  json nodes = json::array();
  auto visit = [&](tk::RenderObjectElement& node) {
    // Without a size there is no rectangle to report, so the node is left out together with all
    // below it.
    if (!node.hasSize()) return false;
    const auto& widget = node.widget();
    if (const auto* s = dynamic_cast<const tk::Semantics*>(&widget)) {
      const auto rect = node.rectInView();
      if (!s->options().label.empty() && page_semantics_detail::visible(rect)) {
        // A node flagged both button and header is reported as a button, since that flag is tested
        // first.
        json entry = {{"rect", page_semantics_detail::rectJson(rect)},
                      {"label", s->options().label},
                      {"role", s->options().button ? "button" : s->options().header ? "heading" : "group"}};
        if (s->options().hint) entry["hint"] = *s->options().hint;
        nodes.push_back(std::move(entry));
      }
    } else if (const auto* t = dynamic_cast<const tk::RichText*>(&widget)) {
      const auto rect = node.rectInView();
      auto text = t->plainText();
      if (!text.empty() && page_semantics_detail::visible(rect)) {
        nodes.push_back({{"rect", page_semantics_detail::rectJson(rect)}, {"label", std::move(text)}, {"role", "text"}});
      }
    } else if (node.kind() == page_semantics_detail::kTextFieldKind) {
      // Unlike the other two kinds, a field is listed even when its label is empty. The label is
      // its hint; the typed text is not put in this entry.
      const auto rect = node.rectInView();
      if (page_semantics_detail::visible(rect)) {
        nodes.push_back({{"rect", page_semantics_detail::rectJson(rect)},
                         {"label", page_semantics_detail::stringProp(node, "hint")},
                         {"role", "textbox"}});
      }
    }
    // The walk goes on below a node that was listed, so a labelled button around a text gives two
    // entries, the button first.
    return true;
  };
  page_semantics_detail::forEachShownFrom(root, visit);
  return {{"type", "semantics"}, {"nodes", std::move(nodes)}};
}

tk::RenderObjectElement* focusedTextField(tk::Element* root) {
  tk::RenderObjectElement* found = nullptr;
  auto visit = [&](tk::RenderObjectElement& node) {
    // The walk has no early exit: once a field is found, the remaining siblings are still visited
    // and refused here, which keeps the first match in paint order.
    if (found != nullptr) return false;
    if (page_semantics_detail::isFocusedInput(node)) {
      found = &node;
      return false;
    }
    return true;
  };
  page_semantics_detail::forEachShownFrom(root, visit);
  return found;
}

nlohmann::json textInputMessage(tk::RenderObjectElement* field) {
  namespace d = page_semantics_detail;
  // A field that lost its focus or has no size yet gives the same message as no field at all.
  if (field == nullptr || !field->hasSize() || !d::isFocusedInput(*field)) {
    return {{"type", "textInput"}, {"field", nullptr}};
  }
  const auto& props = field->props();
  std::string keyboardType = d::stringProp(*field, "keyboardType");
  if (keyboardType.empty()) keyboardType = tk::toString(tk::TextInputType::text);
  // With the "text" keyboard, maxLines 1 gives a single line, while 3 or a JSON null gives
  // several; the multiline keyboard gives several even with maxLines 1.
  const auto maxLines = props.find("maxLines");
  // A node that writes no line limit has none.
  const bool multiline = keyboardType == tk::toString(tk::TextInputType::multiline) || maxLines == props.end() ||
                         !maxLines->is_number_integer() || maxLines->get<std::int64_t>() > 1;
  // The default depends on `multiline`, so it can be chosen only after that is known.
  std::string action = d::stringProp(*field, "textInputAction");
  if (action.empty()) action = tk::toString(multiline ? tk::TextInputAction::newline : tk::TextInputAction::done);
  json out = {{"type", "textInput"},
              {"field", field->handlerId("edit")},
              {"rect", d::rectJson(field->rectInView())},
              {"keyboardType", keyboardType},
              {"action", std::move(action)}};
  // The optional flags are written only when true; an absent key means false.
  if (multiline) out["multiline"] = true;
  if (d::flagProp(*field, "readOnly")) out["readOnly"] = true;
  if (field->handlerId("key") != 0) out["keys"] = true;
  if (d::flagProp(*field, "obscureText")) {
    // Secrets stay in the app: the page's element only reports keystrokes.
    out["obscure"] = true;
  } else {
    // The text is sent even when empty, while a selection or composing range that rangeProp()
    // rejects is left out.
    out["text"] = d::stringProp(*field, "text");
    if (auto selection = d::rangeProp(*field, "selection"); !selection.is_null()) out["selection"] = std::move(selection);
    if (auto composing = d::rangeProp(*field, "composing"); !composing.is_null()) out["composing"] = std::move(composing);
  }
  return out;
}

}  // namespace host
