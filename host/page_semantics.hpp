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

// The text field that has the focus, if any is shown.
tk::RenderObjectElement* focusedTextField(tk::Element* root);

// The page's input element for the focused field (null "field" when none). A
// field with obscured text sends neither its text nor its selection.
//   {"type": "textInput", "field": id | null, "rect", "text"?, "selection"?,
//    "obscure"?, "keyboardType", "action", "multiline"?}
nlohmann::json textInputMessage(tk::RenderObjectElement* field);

}  // namespace host
