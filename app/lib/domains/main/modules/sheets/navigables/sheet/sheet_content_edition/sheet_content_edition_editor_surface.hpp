#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/ui/focus/focus_node.hpp"

namespace quorvel {

// What the edition's operations reach of the editor's view: its document
// layout (found through the view's layout key), its focus node and the
// software keyboard. The screen fills it; tests give their own.
struct SheetContentEditionEditorSurface {
  // None while there is no document layout; else whether it has built the
  // node's component.
  std::function<std::optional<bool>(const std::string& nodeId)> layoutHasComponent;
  std::shared_ptr<tk::FocusNode> editorFocusNode;
  // Opens the software keyboard on that view when the editor's text input is
  // not connected to the platform yet.
  std::function<void(int viewId)> openKeyboard;
};

}  // namespace quorvel
