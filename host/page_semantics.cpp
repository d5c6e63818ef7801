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

json rectJson(const tk::Rect& r) { return json::array({r.left, r.top, r.width, r.height}); }

bool visible(const tk::Rect& r) { return r.width > 0 && r.height > 0; }

// Render nodes as shown (tk::forEachShownChild), in paint order; `visit`
// answers whether to go below the node.
template <class F>
void forEachShownFrom(tk::Element* root, F& visit) {
  if (root == nullptr) return;
  if (auto* r = root->asRenderObject(); r != nullptr && !visit(*r)) return;
  tk::forEachShownChild(*root, [&](tk::Element& child) { forEachShownFrom(&child, visit); });
}

}  // namespace page_semantics_detail

using page_semantics_detail::json;

nlohmann::json semanticsMessage(tk::Element* root) {
  json nodes = json::array();
  auto visit = [&](tk::RenderObjectElement& node) {
    if (!node.hasSize()) return false;
    const auto& widget = node.widget();
    if (const auto* s = dynamic_cast<const tk::Semantics*>(&widget)) {
      const auto rect = node.rectInView();
      if (!s->options().label.empty() && page_semantics_detail::visible(rect)) {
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
    } else if (const auto* f = dynamic_cast<const tk::EditableText*>(&widget)) {
      const auto rect = node.rectInView();
      if (page_semantics_detail::visible(rect)) {
        const auto& d = f->options().field.decoration;
        json entry = {{"rect", page_semantics_detail::rectJson(rect)},
                      {"label", d.hintText.value_or("")},
                      {"role", "textbox"}};
        nodes.push_back(std::move(entry));
      }
    }
    return true;
  };
  page_semantics_detail::forEachShownFrom(root, visit);
  return {{"type", "semantics"}, {"nodes", std::move(nodes)}};
}

tk::RenderObjectElement* focusedTextField(tk::Element* root) {
  tk::RenderObjectElement* found = nullptr;
  auto visit = [&](tk::RenderObjectElement& node) {
    if (found != nullptr) return false;
    if (const auto* f = dynamic_cast<const tk::EditableText*>(&node.widget()); f != nullptr && f->options().focused) {
      found = &node;
      return false;
    }
    return true;
  };
  page_semantics_detail::forEachShownFrom(root, visit);
  return found;
}

nlohmann::json textInputMessage(tk::RenderObjectElement* field) {
  const auto* f = field != nullptr ? dynamic_cast<const tk::EditableText*>(&field->widget()) : nullptr;
  if (f == nullptr || !field->hasSize()) return {{"type", "textInput"}, {"field", nullptr}};
  const auto& o = f->options();
  const auto& options = o.field;
  const bool multiline =
      options.keyboardType == tk::TextInputType::multiline || !options.maxLines || *options.maxLines > 1;
  json out = {{"type", "textInput"},
              {"field", field->handlerId("edit")},
              {"rect", page_semantics_detail::rectJson(field->rectInView())},
              {"keyboardType", tk::toString(options.keyboardType)},
              {"action", tk::toString(options.textInputAction.value_or(
                             multiline ? tk::TextInputAction::newline : tk::TextInputAction::done))}};
  if (multiline) out["multiline"] = true;
  if (options.readOnly) out["readOnly"] = true;
  if (options.obscureText) {
    // Secrets stay in the app: the page's element only reports keystrokes.
    out["obscure"] = true;
  } else {
    out["text"] = o.value.text;
    if (o.value.selection.isValid()) {
      out["selection"] = json::array({o.value.selection.baseOffset, o.value.selection.extentOffset});
    }
  }
  return out;
}

}  // namespace host
