#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/editor/document_position.hpp"
#include "toolkit/editor/document_selection.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk {
class BuildContext;
}

namespace tk::editor {

// The laid-out document: where each node's component is and where positions
// fall in it. Reached through the editor's layout key
// (`tk::GlobalKey<DocumentLayout>`). Rectangles and points are in the view's
// coordinates and come from the last frame's layout (the text layout of each
// component's text), so they exist from the frame after a node's component was
// built.
class DocumentLayout {
 public:
  virtual ~DocumentLayout() = default;

  // Whether a component for the node is mounted: true from the frame that built it.
  virtual bool hasComponentFor(std::string_view nodeId) const = 0;
  // The component's context, for scrolling it into view.
  virtual BuildContext* contextForNode(std::string_view nodeId) const = 0;
  // The component's box.
  virtual std::optional<Rect> rectForNode(std::string_view nodeId) const = 0;

  // The position under a point, when a component is there.
  virtual std::optional<DocumentPosition> positionAt(Offset point) const = 0;
  // The position nearest to a point: in the component under it, else the
  // nearest component by distance (above, below or beside).
  virtual std::optional<DocumentPosition> positionNearest(Offset point) const = 0;

  // The caret before a position (a text offset: the text layout's caret box;
  // a block: a line at its leading or trailing edge).
  virtual std::optional<Rect> caretRect(const DocumentPosition& position) const = 0;
  // The boxes covering a selection, line by line and node by node.
  virtual std::vector<Rect> selectionRects(const DocumentSelection& selection) const = 0;
  // Where a toolbar or menu anchors to a selection: the caret box when it is
  // collapsed, else the bounding box of its selection boxes.
  virtual std::optional<Rect> leaderRect(const DocumentSelection& selection) const = 0;
};

}  // namespace tk::editor
