#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "toolkit/editor/document_selection.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {
class BuildContext;
}

namespace tk::editor {

class DocumentLayout;
class Editor;
class IosControlsController;

// What an overlay draws from: the selection and its geometry after the last
// layout, in the editor's own coordinates (its top-left is 0, 0).
struct DocumentOverlayContext {
  const DocumentLayout* layout = nullptr;
  std::optional<DocumentSelection> selection;
  bool hasFocus = false;
  std::optional<Rect> caretRect;
  std::vector<Rect> selectionRects;
  std::optional<Rect> leaderRect;
  IosControlsController* iosControls = nullptr;  // the enclosing scope's, if any
  Size size;  // the editor's
  std::optional<Color> selectionColor;  // the stylesheet's
  Editor* editor = nullptr;
  Offset viewOrigin;  // the editor's top-left in the view
};

// A layer over the document (caret, selection handles, toolbar anchors); the
// editor stacks them in order over its components.
class DocumentOverlayBuilder {
 public:
  virtual ~DocumentOverlayBuilder() = default;
  virtual WidgetPtr build(BuildContext& context, const DocumentOverlayContext& overlay) const = 0;
};
using DocumentOverlayBuilderPtr = std::shared_ptr<const DocumentOverlayBuilder>;
using DocumentOverlayBuilders = std::vector<DocumentOverlayBuilderPtr>;

// The selection's boxes in a colour (else the stylesheet's, else 0x290086FF).
class SelectionHighlightOverlay final : public DocumentOverlayBuilder {
 public:
  explicit SelectionHighlightOverlay(std::optional<Color> color = std::nullopt) : _color(color) {}
  WidgetPtr build(BuildContext& context, const DocumentOverlayContext& overlay) const override;

 private:
  std::optional<Color> _color;
};

// The caret of a collapsed selection while the editor has focus; it blinks
// every 500 ms on the loop's clock and shows solid again after each move.
struct CaretStyle {
  Color color = Color(0xFF000000);
  double width = 2;
  double borderRadius = 0;
  bool blinks = true;
  friend bool operator==(const CaretStyle&, const CaretStyle&) = default;
};
class CaretOverlay final : public DocumentOverlayBuilder {
 public:
  explicit CaretOverlay(CaretStyle style = {}) : _style(style) {}
  WidgetPtr build(BuildContext& context, const DocumentOverlayContext& overlay) const override;

 private:
  CaretStyle _style;
};

enum class HandlesPlatform { ios, android };
// Handles at the two ends of an expanded selection; dragging one moves that
// end to the position nearest to the finger.
class SelectionHandlesOverlay final : public DocumentOverlayBuilder {
 public:
  explicit SelectionHandlesOverlay(HandlesPlatform platform, Color color = Color(0xFF000000))
      : _platform(platform), _color(color) {}
  WidgetPtr build(BuildContext& context, const DocumentOverlayContext& overlay) const override;

 private:
  HandlesPlatform _platform;
  Color _color;
};

// Keeps the iOS controls' toolbar anchor on the selection's leader rectangle
// and shows the controller's toolbar there while it is visible.
class ToolbarAnchorsOverlay final : public DocumentOverlayBuilder {
 public:
  WidgetPtr build(BuildContext& context, const DocumentOverlayContext& overlay) const override;
};

// Toolbar anchors, selection highlight, iOS handles and the caret.
DocumentOverlayBuilders defaultDocumentOverlays(Color handleColor = Color(0xFF000000), CaretStyle caret = {});

}  // namespace tk::editor
