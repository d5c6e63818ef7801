/*
 * Draws what lies over a document: the selection highlight, caret, drag handles and toolbar. Each
 * builder turns the overlay context into widgets, or returns null when the context gives it
 * nothing to show. Highlight and caret let pointers through, while the handles take gestures and
 * turn a drag into a ChangeSelection request to the editor. A handle does not move itself: it is
 * drawn from the selection rectangles of the next context it is built with. Caret and handle are
 * stateful because the blink phase and the finger's point must outlast rebuilds.
 */
#include "toolkit/editor/document_overlay.hpp"

#include <algorithm>
#include <chrono>

#include "toolkit/async/timer.hpp"
#include "toolkit/editor/document_layout.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/editor/ios_controls_controller.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace tk::editor {

namespace document_overlay_detail {

// The rectangle overrides any width and height set in `look`. The result is positioned, so it has
// to end up under a Stack.
WidgetPtr boxAt(const Rect& rect, BoxOptions look) {
  look.width = rect.width;
  look.height = rect.height;
  return Positioned({.left = rect.left, .top = rect.top}, IgnorePointer(Box(std::move(look))));
}

// Unclipped, so a box reaching past the stack's bounds still shows whole.
WidgetPtr layer(WidgetList children) { return IgnorePointer(Stack({.clip = ClipBehavior::none}, std::move(children))); }

// A caret that blinks while it stays put and shows solid again when it moves.
class BlinkingCaret final : public StatefulWidget {
 public:
  BlinkingCaret(Rect rect, CaretStyle style) : _rect(rect), _style(style) {}
  const Rect& rect() const noexcept { return _rect; }
  const CaretStyle& style() const noexcept { return _style; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  Rect _rect;
  CaretStyle _style;
};

class BlinkingCaretState final : public State<BlinkingCaret> {
 protected:
  void initState() override { restart(); }
  // Restarts only on a real change. Restarting on every rebuild would keep turning the caret solid
  // and upset its rhythm.
  void didUpdateWidget(const BlinkingCaret& old) override {
    if (!(old.rect() == widget().rect()) || !(old.style() == widget().style())) restart();
  }
  // The timer's callback captures `this`, so it must not outlive the state.
  void dispose() override { _timer.cancel(); }
  WidgetPtr build(BuildContext&) override {
    const auto& s = widget().style();
    const auto& r = widget().rect();
    // The width comes from the style; the caret rectangle gives only place and height. The hidden
    // phase paints a transparent box of the same size, so blinking changes no geometry.
    return boxAt(Rect{r.left, r.top, s.width, r.height},
                 {.color = _visible ? s.color : Color(0x00000000),
                  .borderRadius = BorderRadius::circular(s.borderRadius)});
  }

 private:
  // Cancels the old timer before looking at `blinks`, so a style that stops blinking leaves the
  // caret solid. After a move at 700 ms the caret stays solid until 1200 ms, whatever the former
  // phase was.
  void restart() {
    _visible = true;
    _timer.cancel();
    if (!widget().style().blinks) return;
    _timer = Timer::periodic(std::chrono::milliseconds(500), [this] {
      if (!mounted()) return;
      setState([this] { _visible = !_visible; });
    });
  }

  Timer _timer;
  bool _visible = true;
};

std::shared_ptr<StateBase> BlinkingCaret::createState() const { return std::make_shared<BlinkingCaretState>(); }

// A selection end the finger can move. It keeps the finger's point across the
// rebuilds its own drag causes.
struct HandleOptions {
  Rect rect;        // where it is drawn, in the editor's coordinates
  Offset anchor;    // the point of the selection end it stands for, in the editor's coordinates
  bool movesStart;  // the end first in document order
  BoxOptions look;
};

class SelectionHandle final : public StatefulWidget {
 public:
  SelectionHandle(HandleOptions options, DocumentOverlayContext overlay, Key key)
      : StatefulWidget(std::move(key)), _options(std::move(options)), _overlay(std::move(overlay)) {}
  const HandleOptions& options() const noexcept { return _options; }
  const DocumentOverlayContext& overlay() const noexcept { return _overlay; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  HandleOptions _options;
  DocumentOverlayContext _overlay;
};

class SelectionHandleState final : public State<SelectionHandle> {
 protected:
  WidgetPtr build(BuildContext&) override {
    const auto& o = widget().options();
    auto look = o.look;
    look.width = o.rect.width;
    look.height = o.rect.height;
    // A wider touch target than the drawing, centred on it.
    constexpr double slack = 12;
    // With a slack of 12, an 8 by 8 knob at (96, 50) becomes a 32 by 32 target at (84, 38); the
    // padding puts the drawing back at (96, 50).
    return Positioned({.left = o.rect.left - slack, .top = o.rect.top - slack},
                      // A tap on a handle is taken here: it must not place the caret beneath.
                      GestureDetector({.onTap = VoidCallback([] {}),
                                       .onPanStart = Callback<void(const DragStartDetails&)>(
                                           [this](const DragStartDetails&) {
                                             // Starts from the selection end, not from the touch,
                                             // so grabbing the knob off its centre does not make
                                             // the selection jump. Adding the view origin turns
                                             // editor coordinates into view coordinates: origin
                                             // (0, 100) and anchor (40, 20) give (40, 120).
                                             _finger = widget().overlay().viewOrigin + widget().options().anchor;
                                           }),
                                       .onPanUpdate = Callback<void(const DragUpdateDetails&)>(
                                           [this](const DragUpdateDetails& d) { moveBy(d.delta); }),
                                       .behavior = HitTestBehavior::opaque},
                                      Padding(EdgeInsets::all(slack), Box(std::move(look)))));
  }

 private:
  // Adds the movement to the tracked point, finds the nearest document position and asks the
  // editor to put the dragged end there.
  void moveBy(Offset delta) {
    const auto overlay = widget().overlay();
    if (overlay.editor == nullptr || overlay.layout == nullptr) return;
    // Added before the checks below, so movement that yields no new selection still counts and the
    // point keeps up with the finger.
    _finger = _finger + delta;
    // A reference to the composer's own selection: read it before `execute`, which may change it.
    const auto& current = overlay.editor->composer().selection();
    if (!current || current->isCollapsed()) return;
    const auto to = overlay.layout->positionNearest(_finger);
    if (!to) return;
    const auto& document = overlay.editor->document();
    const bool forward = !document.isBefore(current->extent, current->base);
    // Handles go by document order, base and extent by how the selection was made. In a forward
    // selection the start handle moves the base; in a backward one the start is the extent, so the
    // extent moves.
    const bool baseMoves = widget().options().movesStart == forward;
    DocumentSelection next{baseMoves ? *to : current->base, baseMoves ? current->extent : *to};
    // An empty range is refused, since the handles are built only for an expanded selection.
    // Equality ignores change type and reason, so movement within one position sends no request.
    if (next.isCollapsed() || next == *current) return;
    overlay.editor->execute(
        requests::ChangeSelection{next, SelectionChangeType::expandSelection, SelectionReason::userInteraction});
  }

  // In view coordinates; set when a drag starts and meaningful only during it.
  Offset _finger;
};

std::shared_ptr<StateBase> SelectionHandle::createState() const { return std::make_shared<SelectionHandleState>(); }

}  // namespace document_overlay_detail


WidgetPtr SelectionHighlightOverlay::build(BuildContext&, const DocumentOverlayContext& overlay) const {
  if (!overlay.selection || overlay.selection->isCollapsed()) return nullptr;
  const Color color = _color.value_or(overlay.selectionColor.value_or(Color(0x290086FF)));
  WidgetList boxes;
  for (const auto& rect : overlay.selectionRects) {
    boxes.push_back(document_overlay_detail::boxAt(rect, {.color = color}));
  }
  return document_overlay_detail::layer(std::move(boxes));
}

WidgetPtr CaretOverlay::build(BuildContext&, const DocumentOverlayContext& overlay) const {
  // Tests `caretRect` too, because it is dereferenced below.
  if (!overlay.hasFocus || !overlay.selection || !overlay.selection->isCollapsed() || !overlay.caretRect) {
    return nullptr;
  }
  return document_overlay_detail::layer({document_overlay_detail::BlinkingCaret(*overlay.caretRect, _style)});
}

WidgetPtr SelectionHandlesOverlay::build(BuildContext&, const DocumentOverlayContext& overlay) const {
  // An expanded selection may come without rectangles; `front` and `back` need at least one.
  if (!overlay.selection || overlay.selection->isCollapsed() || overlay.selectionRects.empty()) return nullptr;
  // The rectangles come in document order: the first starts the range, the last ends it.
  const auto first = overlay.selectionRects.front();
  const auto last = overlay.selectionRects.back();
  // Halfway down the line, so a drag begins its search within that line: top 100 and height 20
  // give 110.
  const Offset startAnchor{first.left, first.top + first.height / 2};
  const Offset endAnchor{last.right(), last.top + last.height / 2};
  const std::string side = _platform == HandlesPlatform::ios ? "ios" : "android";
  WidgetList handles;
  // The key names platform and end, so a rebuild matches each handle to its own state and a
  // running drag keeps its point.
  auto handle = [&](bool start, Rect rect, BoxOptions look, Offset anchor) {
    handles.push_back(document_overlay_detail::SelectionHandle({rect, anchor, start, std::move(look)}, overlay,
                                      ValueKey(side + (start ? "SelectionHandleStart" : "SelectionHandleEnd"))));
  };
  if (_platform == HandlesPlatform::ios) {
    // A bar along the end's line with a knob: above the start, below the end.
    using document_overlay_detail::boxAt;
    // Two wide and centred on the edge: a left of 50 draws from 49 to 51. The bars ignore
    // pointers; only the knobs can be dragged.
    handles.push_back(boxAt(Rect{first.left - 1, first.top, 2, first.height}, {.color = _color}));
    handles.push_back(boxAt(Rect{last.right() - 1, last.top, 2, last.height}, {.color = _color}));
    handle(true, Rect{first.left - 4, first.top - 8, 8, 8}, {.color = _color, .shape = BoxShape::circle}, startAnchor);
    handle(false, Rect{last.right() - 4, last.bottom(), 8, 8}, {.color = _color, .shape = BoxShape::circle}, endAnchor);
  } else {
    // Hides the string `side` in this branch only; the lambda above still uses the string for its
    // keys.
    const double side = 20;
    const auto round = Radius::circular(side / 2);
    // Hangs below and outside the range: a left of 60 and bottom of 120 give a box from (40, 120)
    // to (60, 140).
    handle(true, Rect{first.left - side, first.bottom(), side, side},
           {.color = _color, .borderRadius = BorderRadius::only(round, {}, round, round)}, startAnchor);
    handle(false, Rect{last.right(), last.bottom(), side, side},
           {.color = _color, .borderRadius = BorderRadius::only({}, round, round, round)}, endAnchor);
  }
  // Not wrapped by `layer`, whose IgnorePointer would keep drags from the handles.
  return Stack({.clip = ClipBehavior::none}, std::move(handles));
}

WidgetPtr ToolbarAnchorsOverlay::build(BuildContext& context, const DocumentOverlayContext& overlay) const {
  auto* controls = overlay.iosControls;
  if (controls == nullptr || !controls->shouldShowToolbar() || !overlay.leaderRect || !controls->toolbarBuilder()) {
    return nullptr;
  }
  auto toolbar = controls->toolbarBuilder()(context, controls->toolbarAnchor());
  if (!toolbar) return nullptr;
  // Above the selection, centred on it; the toolbar sizes itself.
  const double width = std::max(overlay.size.width, 1.0);
  // Maps the centre to -1 at the left edge and 1 at the right: 100 in a width of 400 gives -0.5. A
  // centre outside the editor is held at the edge.
  const double x = std::clamp(overlay.leaderRect->center().dx / width * 2 - 1, -1.0, 1.0);
  // The top is 56 above the selection but not above the editor: 100 gives 44, and 40 gives 0.
  return Stack({.clip = ClipBehavior::none},
               {Positioned({.left = 0.0, .top = std::max(0.0, overlay.leaderRect->top - 56), .right = 0.0},
                           Align({.alignment = Alignment{x, -1}}, toolbar))});
}

// The order matters, as later layers lie over earlier ones: the handles come after the highlight
// and the caret last.
DocumentOverlayBuilders defaultDocumentOverlays(Color handleColor, CaretStyle caret) {
  return {std::make_shared<ToolbarAnchorsOverlay>(), std::make_shared<SelectionHighlightOverlay>(),
          std::make_shared<SelectionHandlesOverlay>(HandlesPlatform::ios, handleColor),
          std::make_shared<CaretOverlay>(caret)};
}

// Null when no scope encloses the context; the caller does not own the controller.
IosControlsController* IosControlsScope::maybeOf(BuildContext& context) {
  const auto* scope = context.dependOnInheritedWidgetOfExactType<IosControlsScope>();
  return scope != nullptr ? &scope->controller() : nullptr;
}

}  // namespace tk::editor
