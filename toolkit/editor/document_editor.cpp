/*
 * Shows a document as a column of components and turns taps, input method edits and hardware keys
 * into requests to the editor. The editor's document, selection and focus notifiers mark the state
 * for rebuilding; a build refreshes the components, takes the snapshot the input element shows and
 * schedules a geometry pass for after the frame. That pass measures the caret and selection from
 * laid-out render nodes and publishes them to the overlay layer, which rebuilds apart from the
 * components. Layout queries take and return view coordinates, and the overlays get theirs
 * relative to the editor's root.
 */
#include "toolkit/editor/document_editor.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "toolkit/editor/block_node.hpp"
#include "toolkit/editor/default_components.hpp"
#include "toolkit/editor/detail/editor_render_nodes.hpp"
#include "toolkit/editor/detail/ime_bridge.hpp"
#include "toolkit/editor/ios_controls_controller.hpp"
#include "toolkit/editor/text_node.hpp"
#include "toolkit/text/text_layout.hpp"
#include "toolkit/ui/focus/focus_scope.hpp"
#include "toolkit/ui/rendering/hit_test_result.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk::editor {

namespace document_editor_detail {

// A second tap counts as a double tap when it comes at most this long after the first and at most
// kDoubleTapSlop away from it.
constexpr auto kDoubleTapTime = std::chrono::milliseconds(300);
constexpr double kDoubleTapSlop = 24;

// The geometry overlays draw from, shared by the editor and its overlay layer.
class OverlayGeometry : public ChangeNotifier {
 public:
  const DocumentOverlayContext& value() const noexcept { return _value; }
  void set(DocumentOverlayContext value) {
    // The geometry is measured after each build, so without this check a build that moved nothing
    // would still rebuild the overlays.
    if (same(value, _value)) return;
    _value = std::move(value);
    notifyListeners();
  }

 private:
  static bool same(const DocumentOverlayContext& a, const DocumentOverlayContext& b) {
    const bool sameSelection = a.selection.has_value() == b.selection.has_value() &&
                               (!a.selection || (*a.selection == *b.selection));
    return sameSelection && a.hasFocus == b.hasFocus && a.caretRect == b.caretRect &&
           a.selectionRects == b.selectionRects && a.leaderRect == b.leaderRect && a.layout == b.layout &&
           a.iosControls == b.iosControls && a.size == b.size;
  }
  DocumentOverlayContext _value;
};

// The layer of overlays: rebuilt when the geometry or the iOS controls change,
// never with the components.
class OverlayLayer final : public StatefulWidget {
 public:
  OverlayLayer(std::shared_ptr<OverlayGeometry> geometry, DocumentOverlayBuilders overlays)
      : _geometry(std::move(geometry)), _overlays(std::move(overlays)) {}
  OverlayGeometry& geometry() const noexcept { return *_geometry; }
  const std::shared_ptr<OverlayGeometry>& geometryHandle() const noexcept { return _geometry; }
  const DocumentOverlayBuilders& overlays() const noexcept { return _overlays; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  std::shared_ptr<OverlayGeometry> _geometry;
  DocumentOverlayBuilders _overlays;
};

class OverlayLayerState final : public State<OverlayLayer> {
 protected:
  void initState() override {
    // The state holds its own reference to the geometry, so the listener below has something to
    // detach from even after the widget is gone.
    _geometry = widget().geometryHandle();
    _geometryListener = ScopedListener(*_geometry, [this] { setState(); });
  }
  void dispose() override {
    _geometryListener.reset();
    _controlsListener.reset();
  }
  void didChangeDependencies() override {
    auto* controls = IosControlsScope::maybeOf(context());
    // The listener moves only when the scope's controller is another one; an empty listener
    // replaces it when there is none.
    if (controls != _controls) {
      _controls = controls;
      _controlsListener = controls != nullptr ? ScopedListener(*controls, [this] { setState(); }) : ScopedListener();
    }
  }
  WidgetPtr build(BuildContext& context) override {
    // Works on a copy: the published geometry carries no iOS controller, so it is filled in here
    // without touching the shared value.
    auto overlay = widget().geometry().value();
    overlay.iosControls = _controls;
    WidgetList layers;
    for (const auto& builder : widget().overlays()) {
      // Null builders are skipped, and a builder may return null to draw nothing for this
      // geometry.
      if (!builder) continue;
      if (auto layer = builder->build(context, overlay)) layers.push_back(std::move(layer));
    }
    return Stack({.fit = StackFit::expand, .clip = ClipBehavior::none}, std::move(layers));
  }

 private:
  std::shared_ptr<OverlayGeometry> _geometry;  // outlives the listener on it
  ScopedListener _geometryListener;
  ScopedListener _controlsListener;
  IosControlsController* _controls = nullptr;
};

std::shared_ptr<StateBase> OverlayLayer::createState() const { return std::make_shared<OverlayLayerState>(); }

// Carries the layout key: its state is what `GlobalKey<DocumentLayout>` finds.
class LayoutHost final : public StatefulWidget {
 public:
  // The layout is borrowed, not owned: it is the editor state that builds this host, and it has to
  // outlive it.
  LayoutHost(const DocumentLayout* layout, WidgetPtr child, Key key)
      : StatefulWidget(std::move(key)), _layout(layout), _child(std::move(child)) {}
  const DocumentLayout& layout() const noexcept { return *_layout; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  const DocumentLayout* _layout;
  WidgetPtr _child;
};

class LayoutHostState final : public State<LayoutHost>, public DocumentLayout {
 public:
  bool hasComponentFor(std::string_view nodeId) const override { return inner().hasComponentFor(nodeId); }
  BuildContext* contextForNode(std::string_view nodeId) const override { return inner().contextForNode(nodeId); }
  std::optional<Rect> rectForNode(std::string_view nodeId) const override { return inner().rectForNode(nodeId); }
  std::optional<DocumentPosition> positionAt(Offset point) const override { return inner().positionAt(point); }
  std::optional<DocumentPosition> positionNearest(Offset point) const override {
    return inner().positionNearest(point);
  }
  std::optional<Rect> caretRect(const DocumentPosition& position) const override {
    return inner().caretRect(position);
  }
  std::vector<Rect> selectionRects(const DocumentSelection& selection) const override {
    return inner().selectionRects(selection);
  }
  std::optional<Rect> leaderRect(const DocumentSelection& selection) const override {
    return inner().leaderRect(selection);
  }

 protected:
  WidgetPtr build(BuildContext&) override { return widget().child(); }

 private:
  // Read from the current widget on each query, so a rebuilt host answers from the layout it was
  // last given.
  const DocumentLayout& inner() const { return widget().layout(); }
};

std::shared_ptr<StateBase> LayoutHost::createState() const { return std::make_shared<LayoutHostState>(); }

// The smallest rectangle around all of `rects`. With (0, 0, 10, 20) and (5, 20, 30, 20), given as
// left, top, width and height, it is (0, 0, 35, 40). An empty list would leave the infinite
// starting values, so callers check for that first.
Rect boundsOf(const std::vector<Rect>& rects) {
  double l = std::numeric_limits<double>::infinity();
  double t = l;
  double r = -l;
  double b = -l;
  for (const auto& rect : rects) {
    l = std::min(l, rect.left);
    t = std::min(t, rect.top);
    r = std::max(r, rect.right());
    b = std::max(b, rect.bottom());
  }
  return Rect{l, t, r - l, b - t};
}

// Moves a point to the nearest place in the rectangle, just short of its right and bottom edges: x
// = 150 in a box from 0 to 100 becomes 99.999. The inner max keeps the upper bound from falling
// below the lower one when the box has no width or height, which std::clamp does not allow.
Offset clampInto(Offset p, const Rect& r) {
  return {std::clamp(p.dx, r.left, std::max(r.left, r.right() - 0.001)),
          std::clamp(p.dy, r.top, std::max(r.top, r.bottom() - 0.001))};
}

// Zero inside the rectangle. A node 30 to the side of the point scores 30, while one only 1 above
// it scores 1,000,000.
double distanceTo(const Rect& r, Offset p) {
  const double dx = p.dx < r.left ? r.left - p.dx : (p.dx > r.right() ? p.dx - r.right() : 0);
  const double dy = p.dy < r.top ? r.top - p.dy : (p.dy > r.bottom() ? p.dy - r.bottom() : 0);
  return dy * 1e6 + dx;  // rows first: a node beside the point beats one above it
}

// The word around a UTF-16 offset of `text` (ICU word boundaries).
std::pair<int, int> wordAround(const std::string& text, int offset) {
  // ICU strings are indexed in UTF-16 units, the same units as the offset, so no conversion of
  // offsets is needed.
  const auto u = icu::UnicodeString::fromUTF8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
  // Without a break iterator or any text the result is an empty range at the offset.
  if (U_FAILURE(status) || u.length() == 0) return {offset, offset};
  words->setText(u);
  const int at = std::clamp(offset, 0, u.length());
  // Finds the first boundary after the offset, then the one before that. In "Hello world" offset 7
  // gives 11 and then 6, the word "world". At the end of the text it steps back one unit, so
  // offset 11 gives the same word; offset 5, on the space, gives the space itself, 5 to 6.
  int end = words->following(std::max(0, at == u.length() ? at - 1 : at));
  if (end == icu::BreakIterator::DONE) end = u.length();
  int start = words->preceding(end);
  if (start == icu::BreakIterator::DONE) start = 0;
  return {start, end};
}

// A node's view model and component, kept while the view model stays equal.
struct ComponentEntry {
  ComponentViewModelPtr viewModel;
  WidgetPtr frame;
  // Goes on the component's frame, and is how the state gets from a node id to its render node. It
  // stays the same when the frame widget is made again.
  GlobalKey<> key;
  // The refresh that last saw this node with a view model; entries with an older number are
  // dropped at the end of a refresh.
  std::uint64_t generation = 0;
};

class DocumentEditorState final : public State<DocumentEditor>, public DocumentLayout {
 public:
  // DocumentLayout.
  bool hasComponentFor(std::string_view nodeId) const override { return frameOf(nodeId) != nullptr; }
  BuildContext* contextForNode(std::string_view nodeId) const override {
    auto it = _entries.find(std::string(nodeId));
    return it == _entries.end() ? nullptr : it->second.key.currentContext();
  }
  // In view coordinates; none until the frame has been laid out.
  std::optional<Rect> rectForNode(std::string_view nodeId) const override {
    auto* frame = frameOf(nodeId);
    if (frame == nullptr || !frame->hasSize()) return std::nullopt;
    return frame->rectInView();
  }
  std::optional<DocumentPosition> positionAt(Offset point) const override;
  std::optional<DocumentPosition> positionNearest(Offset point) const override;
  std::optional<Rect> caretRect(const DocumentPosition& position) const override;
  std::vector<Rect> selectionRects(const DocumentSelection& selection) const override;
  // The rectangle that things attached to the selection follow: the caret when collapsed,
  // otherwise the bounds of all the selection's rectangles, or none when nothing is drawn for it.
  std::optional<Rect> leaderRect(const DocumentSelection& selection) const override {
    if (selection.isCollapsed()) return caretRect(selection.extent);
    const auto rects = selectionRects(selection);
    if (rects.empty()) return std::nullopt;
    return boundsOf(rects);
  }

 protected:
  void initState() override {
    // Comes before attachEditor, which listens to focus(); without a supplied node that
    // dereferences _ownFocus.
    if (widget().options().focusNode == nullptr) _ownFocus = std::make_unique<FocusNode>("DocumentEditor");
    attachEditor();
    attachKeyboard();
  }

  void didChangeDependencies() override {
    focus().setWantsKeyboard(true);
    // A node that already belongs to a scope stays there; only a free one is attached to the scope
    // around the editor.
    if (focus().enclosingScope() == nullptr) FocusScope::of(context()).attach(focus());
  }

  void didUpdateWidget(const DocumentEditor& old) override {
    const auto& o = widget().options();
    const auto& p = old.options();
    if (p.editor != o.editor) {
      // The default builders are bound to the editor, so a component kept because its view model
      // is equal could still act on the old one. Clearing the entries forces new components.
      _entries.clear();
      attachEditor();
    }
    if (p.focusNode != o.focusNode) {
      // The editor's own node is made when first needed and then kept, so switching back and forth
      // reuses it.
      if (o.focusNode == nullptr && !_ownFocus) _ownFocus = std::make_unique<FocusNode>("DocumentEditor");
      _focusListener = ScopedListener(focus(), [this] { onFocusChanged(); });
      focus().setWantsKeyboard(true);
      if (focus().enclosingScope() == nullptr) FocusScope::of(context()).attach(focus());
    }
    if (p.keyboardController != o.keyboardController) {
      // The old controller holds callbacks into this state and has to let go of them before
      // another one takes over.
      if (p.keyboardController != nullptr) p.keyboardController->detach();
      attachKeyboard();
    }
    // Equal view models would hide a change of styles or builders from the refresh, so the kept
    // components are thrown away here.
    if (!(p.stylesheet == o.stylesheet) || !sameBuilders(p.componentBuilders, o.componentBuilders)) remakeComponents();
  }

  void dispose() override {
    // The controller may live longer than this state, and its callbacks capture `this`.
    if (auto* keyboard = widget().options().keyboardController) keyboard->detach();
    _documentListener.reset();
    _selectionListener.reset();
    _focusListener.reset();
    // Only the state's own focus node is disposed, after its listener is gone; a supplied one
    // belongs to whoever made it.
    if (_ownFocus) _ownFocus->dispose();
  }

  WidgetPtr build(BuildContext& context) override;

 private:
  Editor& editor() const { return *widget().options().editor; }
  FocusNode& focus() const {
    return widget().options().focusNode != nullptr ? *widget().options().focusNode : *_ownFocus;
  }
  // An empty list of builders means the defaults, not an editor without components.
  const ComponentBuilders& builders() const {
    return widget().options().componentBuilders.empty() ? _defaultBuilders : widget().options().componentBuilders;
  }
  GlobalKey<DocumentLayout> layoutKey() const { return widget().options().layoutKey.value_or(_ownLayoutKey); }

  // Every component is made again, in the frame it had: what the components
  // hold (states, focus, global keys) carries over.
  void remakeComponents() {
    // The entry and its key stay; the missing view model and frame make the next refresh build the
    // component anew.
    for (auto& [id, entry] : _entries) {
      entry.viewModel.reset();
      entry.frame = nullptr;
    }
  }

  // Compares in order, since the first builder that answers wins. Different objects still count as
  // the same when the new one says its output equals the old one's, so a list recreated on each
  // build does not remake the components.
  static bool sameBuilders(const ComponentBuilders& a, const ComponentBuilders& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      if (!a[i] || !b[i] || !b[i]->sameOutputAs(*a[i])) return false;
    }
    return true;
  }

  void attachEditor() {
    auto& e = editor();
    // Runs again when the widget gets another editor; assigning the listeners replaces those on
    // the old one.
    _defaultBuilders = defaultComponentBuilders(widget().options().editor);
    _documentListener = ScopedListener(e.document(), [this] { markChanged(); });
    _selectionListener = ScopedListener(e.composer().selectionNotifier(), [this] { onSelectionChanged(); });
    _focusListener = ScopedListener(focus(), [this] { onFocusChanged(); });
  }

  void attachKeyboard() {
    auto* keyboard = widget().options().keyboardController;
    if (keyboard == nullptr) return;
    // The controller reaches the editor through these callbacks: take focus, give it up, rebuild,
    // and report whether the editor is mounted and focused. The last two check mounted() first.
    keyboard->attach([this] { focus().requestFocus(); }, [this] { focus().unfocus(); },
                     [this] {
                       if (mounted()) setState();
                     },
                     [this] { return mounted() && focus().hasFocus(); });
  }

  void markChanged() {
    if (mounted()) setState();
  }

  void onSelectionChanged() {
    const auto& selection = editor().composer().selection();
    // A composing range belongs to one text node. Once the selection is gone or its extent is in
    // another node, the range is dropped, so the next build neither marks it nor passes it to the
    // input element.
    if (_composingNode && (!selection || selection->extent.nodeId != *_composingNode)) {
      _composingNode.reset();
      _composing.reset();
    }
    markChanged();
  }

  void onFocusChanged() { markChanged(); }

  // Node by node: the view model from the first builder that makes one, styled
  // and given its part of the selection; the component again only when the
  // view model changed.
  WidgetList refreshComponents();
  std::optional<NodeSelection> selectionInNode(std::size_t index, const DocumentNode& node,
                                               const std::optional<DocumentSelection>& selection,
                                               std::optional<std::size_t> baseIndex,
                                               std::optional<std::size_t> extentIndex) const;

  // The render node of a node's frame, or null when the node has no entry or its frame is not in
  // the tree.
  RenderObjectElement* frameOf(std::string_view nodeId) const {
    auto it = _entries.find(std::string(nodeId));
    if (it == _entries.end()) return nullptr;
    auto* context = it->second.key.currentContext();
    return context != nullptr ? context->element().asRenderObject() : nullptr;
  }
  // The text node below a component's text frame, with its laid-out paragraph.
  struct TextGeometry {
    RenderObjectElement* node = nullptr;
    std::shared_ptr<const TextLayout> layout;
  };
  // Looks for the text frame first and for the text below it, so that other text in a component,
  // such as a list number, is not taken for the node's own. The layout is null when there is no
  // such text or it has no size yet.
  static TextGeometry textIn(RenderObjectElement& frame) {
    auto* textFrame = detail::findRenderKind(frame, detail::kTextKind);
    if (textFrame == nullptr) return {};
    auto* text = detail::findRenderKind(*textFrame, "text");
    if (text == nullptr || !text->hasSize()) return {};
    return {text, RichText::laidOutText(*text)};
  }
  std::optional<DocumentPosition> positionInFrame(RenderObjectElement& frame, const std::string& nodeId,
                                                  Offset viewPoint) const;

  // The enclosing scope's controller, read outside builds (no dependency).
  IosControlsController* iosControls() const {
    const auto* scope = context().getInheritedWidgetOfExactType<IosControlsScope>();
    return scope != nullptr ? &scope->controller() : nullptr;
  }
  void onTapUp(const TapUpDetails& details);
  void onImeEdit(TextEditingValue value);
  void onImeAction(TextInputAction action);
  void onImeKey(const std::string& key, bool shift);
  void updateGeometry();

  std::unique_ptr<FocusNode> _ownFocus;
  GlobalKey<DocumentLayout> _ownLayoutKey;
  GlobalKey<> _rootKey;
  // Also used by onTapUp to turn a tap's local point into view coordinates.
  GlobalKey<> _contentKey;  // the tap detector: taps arrive in its coordinates
  ComponentBuilders _defaultBuilders;
  std::unordered_map<std::string, ComponentEntry> _entries;
  std::vector<std::string> _order;  // node ids with a component, in document order
  std::uint64_t _generation = 0;
  ScopedListener _documentListener;
  ScopedListener _selectionListener;
  ScopedListener _focusListener;
  // What the input element holds as far as the editor knows: set by each build, and by onImeEdit
  // to what the host just reported. Incoming edits are measured against it.
  detail::ImeSnapshot _ime;
  // Set and cleared together with _composing, which holds offsets in this node's text.
  std::optional<std::string> _composingNode;
  std::optional<TextNodeSelection> _composing;
  std::shared_ptr<OverlayGeometry> _geometry = std::make_shared<OverlayGeometry>();
  // True from the time a build schedules the geometry pass until it runs, so several builds before
  // it share one pass.
  bool _geometryPending = false;
  // Starts an hour below zero, so the first tap cannot pass for the second half of a double tap.
  Clock::Monotonic _lastTapTime{-std::chrono::hours(1)};
  Offset _lastTapPosition;
};

// The part of the selection that falls in one node, or none outside it. For a selection from
// offset 3 of a first text node to offset 2 of a third, with a first text of length 10, the parts
// are 3 to 10, then the whole middle node, then 0 to 2. The caller passes the indices of both ends
// so that they are not looked up again for each node.
std::optional<NodeSelection> DocumentEditorState::selectionInNode(std::size_t index, const DocumentNode& node,
                                                                  const std::optional<DocumentSelection>& selection,
                                                                  std::optional<std::size_t> baseIndex,
                                                                  std::optional<std::size_t> extentIndex) const {
  // An end whose node is no longer in the document leaves all nodes without a selection.
  if (!selection || !baseIndex || !extentIndex) return std::nullopt;
  const auto first = std::min(*baseIndex, *extentIndex);
  const auto last = std::max(*baseIndex, *extentIndex);
  if (index < first || index > last) return std::nullopt;
  const auto* text = dynamic_cast<const TextNode*>(&node);
  // Used for text nodes only, as it reads `text`. Offsets are clamped to the current text: offset
  // 12 in a text of length 8 becomes 8. The fallback covers a block position that names a text
  // node.
  auto offsetOf = [&](const DocumentPosition& p, int fallback) {
    if (const auto* t = p.textPosition()) return std::clamp(t->offset, 0, text->text().length());
    return fallback;
  };
  if (first == last) {
    if (text != nullptr) {
      // Base and extent keep their roles inside a single node, so a selection made backwards stays
      // backwards.
      return TextNodeSelection{offsetOf(selection->base, 0), offsetOf(selection->extent, 0)};
    }
    auto side = [](const DocumentPosition& p) {
      const auto* u = std::get_if<UpstreamDownstreamNodePosition>(&p.nodePosition);
      return u != nullptr ? *u : UpstreamDownstreamNodePosition::downstream();
    };
    return UpstreamDownstreamNodeSelection{side(selection->base), side(selection->extent)};
  }
  // Over several nodes the parts run in document order, whichever end the user started from.
  const bool forward = *baseIndex < *extentIndex;
  const auto& start = forward ? selection->base : selection->extent;
  const auto& end = forward ? selection->extent : selection->base;
  if (text != nullptr) {
    const int length = text->text().length();
    if (index == first) return TextNodeSelection{offsetOf(start, 0), length};
    if (index == last) return TextNodeSelection{0, offsetOf(end, length)};
    return TextNodeSelection{0, length};
  }
  if (index == first) {
    // A selection that starts on the downstream side of its first block covers none of that block,
    // so the part is a collapsed one.
    const auto* u = std::get_if<UpstreamDownstreamNodePosition>(&start.nodePosition);
    if (u != nullptr && u->affinity == TextAffinity::downstream) {
      return UpstreamDownstreamNodeSelection::collapsed(UpstreamDownstreamNodePosition::downstream());
    }
  }
  if (index == last) {
    // The mirror case: an end on the upstream side of the last block stops just before it.
    const auto* u = std::get_if<UpstreamDownstreamNodePosition>(&end.nodePosition);
    if (u != nullptr && u->affinity == TextAffinity::upstream) {
      return UpstreamDownstreamNodeSelection::collapsed(UpstreamDownstreamNodePosition::upstream());
    }
  }
  return UpstreamDownstreamNodeSelection::all();
}

WidgetList DocumentEditorState::refreshComponents() {
  const auto& document = editor().document();
  const auto& selection = editor().composer().selection();
  const auto& stylesheet = widget().options().stylesheet;
  const auto& list = builders();
  // Looked up once for the whole pass; selectionInNode then needs only comparisons of indices.
  const auto baseIndex = selection ? document.indexOf(selection->base.nodeId) : std::nullopt;
  const auto extentIndex = selection ? document.indexOf(selection->extent.nodeId) : std::nullopt;
  const ComponentContext componentContext{document};
  const auto generation = ++_generation;

  WidgetList frames;
  frames.reserve(document.size());
  _order.clear();
  _order.reserve(document.size());
  for (std::size_t i = 0; i < document.size(); ++i) {
    const auto& node = *document.nodeAt(i);
    ComponentViewModelPtr model;
    for (const auto& builder : list) {
      if (builder && (model = builder->createViewModel(document, node))) break;
    }
    // A node that no builder takes is not shown. It also misses this pass's generation, so an
    // entry it had before is removed below.
    if (!model) continue;
    // Styles, selection and composing range go into the model before the comparison with the kept
    // one, so that a change in them can be seen there.
    model->applyStyles(stylesheet.styleFor(node), stylesheet);
    model->selection = selectionInNode(i, node, selection, baseIndex, extentIndex);
    if (_composingNode && *_composingNode == node.id()) {
      if (auto* text = dynamic_cast<TextComponentViewModel*>(model.get())) text->composingRegion = _composing;
    }

    auto& entry = _entries[node.id()];
    entry.generation = generation;
    // An equal view model keeps the very same frame widget. With a caret moving inside one
    // paragraph, the other nodes' models stay equal and their components are not built again.
    if (!entry.viewModel || !entry.frame || !entry.viewModel->equals(*model)) {
      WidgetPtr component;
      // All builders are asked again, in the same order; the one that makes the component need not
      // be the one that made the model.
      for (const auto& builder : list) {
        if (builder && (component = builder->createComponent(componentContext, *model))) break;
      }
      if (!component) {
        // Leaves the entry without a model, so the next refresh tries again instead of taking the
        // node as up to date.
        entry.viewModel.reset();
        entry.frame = nullptr;
        continue;
      }
      // Keyed by node, so an insertion moves no other component between slots.
      std::optional<UpstreamDownstreamNodeSelection> blockSelection;
      if (model->selection) {
        // Block selections travel on the frame; a text selection is left to the component's own
        // text frame.
        if (const auto* b = std::get_if<UpstreamDownstreamNodeSelection>(&*model->selection)) blockSelection = *b;
      }
      entry.frame = keyed(ValueKey(node.id()),
                          Padding(model->padding, detail::ComponentFrame({node.id(), blockSelection},
                                                                         std::move(component), entry.key)));
      // Moved last, because the component, padding and block selection above are read from it.
      entry.viewModel = std::move(model);
    }
    frames.push_back(entry.frame);
    // Holds just the nodes with a frame, which are the ones positionNearest searches.
    _order.push_back(node.id());
  }
  // Removes the entries of nodes that have left the document or lost their view model, together
  // with their keys.
  std::erase_if(_entries, [generation](const auto& item) { return item.second.generation != generation; });
  return frames;
}

WidgetPtr DocumentEditorState::build(BuildContext& context) {
  const auto& options = widget().options();
  auto frames = refreshComponents();

  // Taken in the same build as the components, so the input element and the visible text show the
  // same document state.
  _ime = detail::imeSnapshotFor(editor().document(), editor().composer().selection(),
                                _composingNode ? _composing : std::nullopt);
  const bool focused = focus().hasFocus();

  WidgetPtr content =
      Padding(options.stylesheet.documentPadding,
              Column({.crossAxisAlignment = CrossAxisAlignment::stretch, .mainAxisSize = MainAxisSize::min},
                     std::move(frames)));
  // The input element takes no room in the column: it sits in the stack at the top left corner.
  WidgetPtr ime = Positioned({.left = 0.0, .top = 0.0},
                             detail::ImeField({_ime.value, focused},
                                              {[this](TextEditingValue v) { onImeEdit(std::move(v)); },
                                               [this](TextInputAction a) { onImeAction(a); },
                                               [this] { focus().requestFocus(); },
                                               [this](const std::string& k, bool shift) { onImeKey(k, shift); }}));
  WidgetPtr overlays = Positioned::fill(
      OverlayLayer(_geometry, options.overlays ? *options.overlays : defaultDocumentOverlays()));

  if (!_geometryPending) {
    _geometryPending = true;
    // Rectangles exist only after layout, hence the wait for the end of the frame. The editor may
    // be gone by then, so the weak reference is checked before `this` is used.
    context.binding().addPostFrameCallback([weak = std::weak_ptr<StateBase>(shared_from_this()), this](Duration) {
      if (weak.expired() || !mounted()) return;
      // Cleared before measuring, so a build set off by the pass can schedule the next one.
      _geometryPending = false;
      updateGeometry();
    });
  }
  // The detector covers the whole editor: a tap below the last node still lands.
  WidgetPtr editorArea = keyed(
      _contentKey,
      GestureDetector({.onTapUp = Callback<void(const TapUpDetails&)>([this](const TapUpDetails& d) { onTapUp(d); }),
                       .behavior = HitTestBehavior::opaque},
                      keyed(_rootKey, Stack({.clip = ClipBehavior::none}, {content, overlays, ime}))));
  // The host passes this state on as the layout, so a holder of the layout key gets answers from
  // the current components.
  return LayoutHost(this, std::move(editorArea), layoutKey());
}

void DocumentEditorState::updateGeometry() {
  auto* rootContext = _rootKey.currentContext();
  auto* root = rootContext != nullptr ? rootContext->element().asRenderObject() : nullptr;
  // Without a laid-out root or an invertible transform, the geometry published last stays as it
  // is.
  if (root == nullptr || !root->hasSize()) return;
  const auto toLocal = root->transformToView().inverse();
  if (!toLocal) return;
  // Layout queries answer in view coordinates, while the overlays are drawn inside the root's
  // stack. With the root at (0, 100), a caret at y = 130 in the view is passed on with y = 30.
  auto local = [&](const Rect& r) { return toLocal->mapRect(r); };

  DocumentOverlayContext overlay;
  overlay.layout = this;
  overlay.selection = editor().composer().selection();
  overlay.hasFocus = focus().hasFocus();
  overlay.size = root->size();
  overlay.selectionColor = widget().options().stylesheet.selectionColor;
  overlay.editor = widget().options().editor.get();
  overlay.viewOrigin = root->transformToView().apply(Offset{0, 0});
  // Kept in view coordinates beside the local copy, because the toolbar's anchor is set from it
  // directly.
  std::optional<Rect> leaderInView;
  if (overlay.selection) {
    if (overlay.selection->isCollapsed()) {
      if (auto caret = caretRect(overlay.selection->extent)) overlay.caretRect = local(*caret);
    } else {
      for (const auto& r : selectionRects(*overlay.selection)) overlay.selectionRects.push_back(local(r));
    }
    leaderInView = leaderRect(*overlay.selection);
    if (leaderInView) overlay.leaderRect = local(*leaderInView);
  }
  // Runs without a selection too: the empty value then clears the anchor.
  if (auto* controls = iosControls()) controls->toolbarAnchor().setRect(leaderInView);
  _geometry->set(std::move(overlay));
}

// The document position for a view point inside a known frame. With laid-out text it is the offset
// nearest the point in the text's own coordinates; otherwise the frame's halves decide between the
// node's beginning and its end.
std::optional<DocumentPosition> DocumentEditorState::positionInFrame(RenderObjectElement& frame,
                                                                     const std::string& nodeId,
                                                                     Offset viewPoint) const {
  const auto node = editor().document().nodeById(nodeId);
  if (!node) return std::nullopt;
  const auto text = textIn(frame);
  if (text.layout) {
    const auto toText = text.node->transformToView().inverse();
    if (!toText) return std::nullopt;
    const Rect box{0, 0, text.node->size().width, text.node->size().height};
    // The clamp brings a point in the block's padding or beside a bullet to the closest edge of
    // the text.
    const int offset = text.layout->offsetAt(clampInto(toText->apply(viewPoint), box));
    return DocumentPosition::text(nodeId, offset);
  }
  const Rect box = frame.rectInView();
  // For a frame 200 wide starting at 0, x = 60 gives the beginning, and x = 100 or more the end.
  const bool before = viewPoint.dx < box.center().dx;
  return DocumentPosition{nodeId, before ? node->beginningPosition() : node->endPosition()};
}

// Hit-tests the view and climbs from each hit node to the closest component frame around it. None
// when the point is on no component of this editor, for example in the document's padding.
std::optional<DocumentPosition> DocumentEditorState::positionAt(Offset point) const {
  auto* rootContext = _rootKey.currentContext();
  if (rootContext == nullptr) return std::nullopt;
  auto result = rootContext->binding().hitTest(point);
  for (const auto& entry : result.entries()) {
    for (auto* node = entry.node; node != nullptr; node = node->renderParent()) {
      if (node->kind() != detail::kComponentKind) continue;
      const auto id = node->props().value("nodeId", std::string());
      // A frame is this editor's own only when its id leads back to the same render node;
      // otherwise the next hit is tried.
      if (frameOf(id) != node) break;  // a frame of another editor
      return positionInFrame(*node, id, point);
    }
  }
  return std::nullopt;
}

// Like positionAt, but a point outside all components goes to the closest one, as long as any has
// been laid out.
std::optional<DocumentPosition> DocumentEditorState::positionNearest(Offset point) const {
  if (auto hit = positionAt(point)) return hit;
  RenderObjectElement* best = nullptr;
  const std::string* bestId = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& id : _order) {
    auto* frame = frameOf(id);
    if (frame == nullptr || !frame->hasSize()) continue;
    const double d = distanceTo(frame->rectInView(), point);
    // The strict comparison gives a tie to the node that comes first in the document.
    if (d < bestDistance) {
      bestDistance = d;
      best = frame;
      bestId = &id;
    }
  }
  if (best == nullptr) return std::nullopt;
  // The point is brought into the frame first: with the last frame ending at y = 400, a tap at 700
  // is read as one at 399.999, on its last line.
  return positionInFrame(*best, *bestId, clampInto(point, best->rectInView()));
}

std::optional<Rect> DocumentEditorState::caretRect(const DocumentPosition& position) const {
  auto* frame = frameOf(position.nodeId);
  if (frame == nullptr || !frame->hasSize()) return std::nullopt;
  const Rect box = frame->rectInView();
  if (const auto* at = position.textPosition()) {
    const auto text = textIn(*frame);
    // The text layout answers in its own coordinates, so the caret is mapped to the view; a
    // negative offset counts as 0.
    if (text.layout) return text.node->transformToView().mapRect(text.layout->caretRect(std::max(0, at->offset)));
    // A text position in a node without laid-out text gets a caret of no width at the left edge,
    // as tall as the frame.
    return Rect{box.left, box.top, 0, box.height};
  }
  const auto* side = std::get_if<UpstreamDownstreamNodePosition>(&position.nodePosition);
  // A block shows its caret on the left for the upstream side and on the right for the downstream
  // side.
  const bool before = side != nullptr && side->affinity == TextAffinity::upstream;
  return Rect{before ? box.left : box.right(), box.top, 0, box.height};
}

// The rectangles to paint for an expanded selection, in view coordinates and document order. A
// node's text can add several, one for each piece its layout reports; a selected block adds its
// whole frame.
std::vector<Rect> DocumentEditorState::selectionRects(const DocumentSelection& selection) const {
  std::vector<Rect> out;
  if (selection.isCollapsed()) return out;
  const auto& document = editor().document();
  const auto baseIndex = document.indexOf(selection.base.nodeId);
  const auto extentIndex = document.indexOf(selection.extent.nodeId);
  if (!baseIndex || !extentIndex) return out;
  const std::optional<DocumentSelection> wanted = selection;
  for (auto i = std::min(*baseIndex, *extentIndex); i <= std::max(*baseIndex, *extentIndex); ++i) {
    const auto node = document.nodeAt(i);
    auto* frame = frameOf(node->id());
    // Nodes without a component or not yet laid out are passed over, and the rest of the selection
    // is still drawn.
    if (frame == nullptr || !frame->hasSize()) continue;
    const auto part = selectionInNode(i, *node, wanted, baseIndex, extentIndex);
    if (!part) continue;
    if (const auto* t = std::get_if<TextNodeSelection>(&*part)) {
      const auto text = textIn(*frame);
      if (text.layout) {
        // The part may run backwards inside a single node, while the layout is asked with the
        // lower offset first.
        const int a = std::min(t->baseOffset, t->extentOffset);
        const int b = std::max(t->baseOffset, t->extentOffset);
        // Nothing is selected here, as in an empty paragraph or where the selection starts at the
        // end of the text.
        if (a == b) continue;
        const auto toView = text.node->transformToView();
        for (const auto& r : text.layout->selectionRects(a, b)) out.push_back(toView.mapRect(r));
        continue;
      }
    } else if (std::get<UpstreamDownstreamNodeSelection>(*part).isCollapsed()) {
      continue;
    }
    // Reached by a fully selected block, and by a text node that has no laid-out text to give
    // finer rectangles.
    out.push_back(frame->rectInView());
  }
  return out;
}

void DocumentEditorState::onTapUp(const TapUpDetails& details) {
  // Tap handlers and requests run outside code that may remove this editor from the tree, so the
  // state and the editor are both held until the end.
  auto self = retain(this);
  auto editorRef = widget().options().editor;
  auto* contentContext = _contentKey.currentContext();
  auto* content = contentContext != nullptr ? contentContext->element().asRenderObject() : nullptr;
  if (content == nullptr) return;
  const auto point = content->transformToView().apply(details.localPosition);
  const auto position = positionNearest(point);
  const auto now = EventLoop::current().clock().monotonic();
  // Both points are in view coordinates, so the distance holds even if the editor itself moved
  // between the taps.
  const bool isDouble = now - _lastTapTime <= kDoubleTapTime &&
                        std::hypot(point.dx - _lastTapPosition.dx, point.dy - _lastTapPosition.dy) <= kDoubleTapSlop;
  // A double tap uses up both taps. Taps in one place at 0, 200 and 400 ms are a single, a double
  // and again a single.
  _lastTapTime = isDouble ? Clock::Monotonic{-std::chrono::hours(1)} : now;
  _lastTapPosition = point;

  DocumentTapDetails tap{*editorRef, *this, point, position};
  for (const auto& delegate : widget().options().contentTapHandlers) {
    if (!delegate) continue;
    const auto answer = isDouble ? delegate->onDoubleTap(tap) : delegate->onTap(tap);
    // Halting skips the rest of the handlers as well as focus, selection and toolbar below.
    if (answer == TapHandlingInstruction::halt) return;
    // A handler may have closed the editor, and then its widget and focus must not be used
    // further.
    if (!mounted()) return;
  }
  // Focus is taken even without a position, so a tap into an empty document still brings up the
  // keyboard.
  focus().requestFocus();
  if (!position) return;
  // A copy, since the request below replaces the composer's selection.
  const auto previous = editorRef->composer().selection();
  auto* controls = iosControls();
  if (isDouble) {
    // Word selection needs a text node and a text position; a double tap on a block goes on to
    // place a caret like a single one.
    if (auto text = std::dynamic_pointer_cast<const TextNode>(editorRef->document().nodeById(position->nodeId));
        text && position->textPosition()) {
      const auto [start, end] = wordAround(text->text().text(), position->textPosition()->offset);
      editorRef->execute(requests::ChangeSelection{
          DocumentSelection{DocumentPosition::text(text->id(), start), DocumentPosition::text(text->id(), end)},
          SelectionChangeType::expandSelection, SelectionReason::userInteraction});
      if (controls != nullptr) controls->showToolbar();
      return;
    }
  }
  const auto caret = DocumentSelection::collapsed(*position);
  if (controls != nullptr) {
    // A tap on the caret where it stands shows or hides the toolbar; elsewhere it hides it.
    if (previous && *previous == caret) {
      controls->toggleToolbar();
    } else {
      controls->hideToolbar();
    }
  }
  // The caret is already there, so no request is sent for it.
  if (previous && *previous == caret) return;
  editorRef->execute(
      requests::ChangeSelection{caret, SelectionChangeType::placeCaret, SelectionReason::userInteraction});
}

void DocumentEditorState::onImeEdit(TextEditingValue value) {
  // The host reported the state it was shown, so there is nothing to apply.
  if (value == _ime.value) return;
  auto self = retain(this);
  auto editorRef = widget().options().editor;
  auto before = _ime;
  // Computed afresh from the editor, because requests may have run since the last build set _ime.
  const auto current = detail::imeSnapshotFor(editorRef->document(), editorRef->composer().selection(),
                                              _composingNode ? _composing : std::nullopt);
  if (current.value != before.value || current.textNodeId != before.textNodeId) {
    // The editor changed since the host was shown its state: the edit is moved to
    // where the caret is now, or dropped.
    auto rebased = detail::rebaseImeEdit(before, current, value);
    if (!rebased) {
      // The edit is dropped; the rebuild puts the editor's state back into the input element.
      setState();
      return;
    }
    // From here on the edit is read against the current state, to which its offsets now refer.
    before = current;
    value = std::move(*rebased);
  }
  const auto composing = detail::composingInNode(before, value);
  // Stored before the edit is applied: a selection change during the edit may drop the range
  // through onSelectionChanged, and storing it afterwards would bring it back.
  if (composing) {
    _composingNode = before.textNodeId;
    _composing = composing;
  } else {
    _composingNode.reset();
    _composing.reset();
  }
  detail::applyImeEdit(*editorRef, before, value);
  // The input element holds `value` now, and its next edit starts from it even
  // when it comes before the next frame shows the editor's state.
  _ime = {std::move(value), before.textNodeId};
  // The input method shows the editor's state again, even when nothing changed.
  if (mounted()) setState();
}

void DocumentEditorState::onImeAction(TextInputAction action) {
  // Of the action button's kinds only newline acts; the others are ignored.
  if (action == TextInputAction::newline) widget().options().editor->execute(requests::InsertNewline{});
}

// Enter is Return; Shift+Enter breaks the line inside the block (a line feed
// in its text), over a selection too. At a block without text it is Return.
void DocumentEditorState::onImeKey(const std::string& key, bool shift) {
  if (key != "Enter") return;
  auto& editor = *widget().options().editor;
  const auto selection = editor.composer().selection();
  if (!selection) return;
  if (!shift) {
    editor.execute(requests::InsertNewline{});
    return;
  }
  std::vector<EditRequest> run;
  DocumentPosition at = selection->extent;
  if (!selection->isCollapsed()) {
    // The earlier end, whichever of the two it is: with the base at 5 and the extent at 2 in one
    // text, the line feed goes in at 2. The later end would point past text that the deletion
    // before it takes away.
    at = editor.document().isBefore(selection->extent, selection->base) ? selection->extent : selection->base;
    run.emplace_back(requests::DeleteContent{});
  }
  // A line feed needs a text to go into; at a block's side the request becomes an ordinary Return.
  if (at.textPosition() != nullptr) {
    run.emplace_back(requests::InsertText{at, "\n"});
  } else {
    run.emplace_back(requests::InsertNewline{});
  }
  // Deletion and insertion go to the editor in one call, in that order.
  editor.execute(std::move(run));
}

}  // namespace document_editor_detail

std::shared_ptr<StateBase> DocumentEditor::createState() const {
  return std::make_shared<document_editor_detail::DocumentEditorState>();
}

}  // namespace tk::editor
