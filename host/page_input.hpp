#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "tl/expected.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk {
class PointerDispatcher;
class RenderObjectElement;
class WidgetsBinding;
}  // namespace tk

namespace host {

// The person's input from the page, run on the binding's loop as the widget
// tester runs it: pointers hit-test the laid-out tree and play the gesture
// arena, the wheel scrolls the view under it, Escape and the browser's back
// are the back gesture, and the page's input element edits the focused input
// node (any "textField" node: a text field, an editor's input).
// A message of the wrong shape is refused whole: nothing of it runs.
//
//   {"type": "input", "kind": "pointerDown" | "pointerMove", "pointer": n, "x", "y"}
//   {"type": "input", "kind": "pointerUp", "pointer": n, "x"?, "y"?, "vx"?, "vy"?}
//   {"type": "input", "kind": "pointerCancel", "pointer": n}
//   {"type": "input", "kind": "wheel", "x", "y", "dx", "dy"}
//   {"type": "input", "kind": "key", "key": "Escape" | ...}
//   {"type": "input", "kind": "back"}
//   {"type": "input", "kind": "edit", "field": id, "text", "selection"?: [base, extent],
//    "composing"?: [start, end]}
//   {"type": "input", "kind": "edit", "field": id, "insert": text | "deleteBackward": true |
//    "deleteForward": true}  (a field with obscured text, whose text the page never has)
//   {"type": "input", "kind": "action", "field": id, "action": "done" | ...}
//   {"type": "input", "kind": "focus", "field": id}
//   {"type": "input", "kind": "key", "field": id, "key": "Enter", "shift"?: bool}
//    (a node that takes "key": Shift+Enter, which the input would make a newline)
class PageInput {
 public:
  explicit PageInput(tk::WidgetsBinding& binding);
  ~PageInput();
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  tl::expected<void, std::string> handle(const nlohmann::json& message);
  // Pointers still down are cancelled (the page went away).
  void cancelAll();
  // A frame was drawn: the fields show every edit sent so far.
  void frameDrawn() { _pendingEdit.reset(); }

 private:
  struct Pointer {
    std::shared_ptr<tk::PointerDispatcher> dispatcher;
    tk::Offset position;
  };

  tl::expected<void, std::string> pointer(const std::string& kind, const nlohmann::json& message);
  tl::expected<void, std::string> wheel(const nlohmann::json& message);
  tl::expected<void, std::string> field(const std::string& kind, const nlohmann::json& message);
  tl::expected<void, std::string> key(tk::RenderObjectElement& node, const nlohmann::json& message);
  tl::expected<void, std::string> obscuredEdit(tk::RenderObjectElement& node, std::int64_t id,
                                               const nlohmann::json& message);

  tk::WidgetsBinding& _binding;
  std::map<std::int64_t, Pointer> _pointers;
  // The obscured field's text after the keystrokes sent since the last frame:
  // its widget shows them only once the frame rebuilt it.
  struct PendingEdit {
    std::int64_t field = 0;
    std::string text;
    int caret = 0;
  };
  std::optional<PendingEdit> _pendingEdit;
};

}  // namespace host
