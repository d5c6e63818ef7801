#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "toolkit/ui/painting/geometry.hpp"

namespace tk {
class Element;
class RenderObjectElement;
}  // namespace tk

namespace host {

// What the page's accessible overlay shows of the shown tree: labelled nodes
// with their rectangle in the view and a role, in paint order.
//   {"type": "semantics", "nodes": [{"rect", "label", "role": "button" | "heading" |
//    "text" | "textbox", "hint"?}, ...]}
nlohmann::json semanticsMessage(tk::Element* root);

// The shown input node that has the focus, if any: a "textField" node that
// declares "focused" and takes "edit" (a text field, an editor's input), known
// by its props and handlers rather than its class.
tk::RenderObjectElement* focusedTextField(tk::Element* root);

// The page's input element for the focused field (null "field" when none). A
// field with obscured text sends neither its text nor its selection. "keys"
// says the node takes hardware keys the input does not turn into text
// (Shift+Enter as {"kind": "key", "field", "key": "Enter", "shift": true}).
//   {"type": "textInput", "field": id | null, "rect", "text"?, "selection"?,
//    "composing"?, "obscure"?, "keyboardType", "action", "multiline"?,
//    "readOnly"?, "keys"?}
nlohmann::json textInputMessage(tk::RenderObjectElement* field);

}  // namespace host
