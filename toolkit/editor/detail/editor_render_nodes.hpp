#pragma once

#include <functional>
#include <optional>
#include <string>

#include "toolkit/editor/node_position.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/text_input/text_editing_controller.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

// The editor's own render nodes: the frame around each node's component, the
// mark on a component's text, and the input element the keyboard edits.
namespace tk::editor::detail {

inline constexpr std::string_view kComponentKind = "documentComponent";
inline constexpr std::string_view kTextKind = "documentText";

struct ComponentFrameOptions {
  std::string nodeId;
  // A block's part of the selection (text nodes carry theirs on their text).
  std::optional<UpstreamDownstreamNodeSelection> blockSelection;
  friend bool operator==(const ComponentFrameOptions&, const ComponentFrameOptions&) = default;
};

// Around every component: tells the layout which node it shows.
class ComponentFrame final : public Primitive<ComponentFrame, ComponentFrameOptions> {
 public:
  ComponentFrame(ComponentFrameOptions options, WidgetPtr child, Key key)
      : Primitive(std::move(options), std::move(child), std::move(key)) {}
  std::string_view kind() const override { return kComponentKind; }
  void writeProps(nlohmann::ordered_json& props) const override;
  std::string describe() const override { return options().nodeId; }
};

struct TextFrameOptions {
  std::string nodeId;
  std::optional<TextNodeSelection> selection;
  std::optional<TextNodeSelection> composing;
  friend bool operator==(const TextFrameOptions&, const TextFrameOptions&) = default;
};

// Around a component's text (one text node below it): its node, caret or
// selection and composing range; the layout reads the text's layout under it.
class TextFrame final : public Primitive<TextFrame, TextFrameOptions> {
 public:
  TextFrame(TextFrameOptions options, WidgetPtr child) : Primitive(std::move(options), std::move(child)) {}
  std::string_view kind() const override { return kTextKind; }
  void writeProps(nlohmann::ordered_json& props) const override;
};

struct ImeFieldOptions {
  TextEditingValue value;
  bool focused = false;
  friend bool operator==(const ImeFieldOptions&, const ImeFieldOptions&) = default;
};

struct ImeFieldHandlers {
  std::function<void(TextEditingValue)> onEdit;
  std::function<void(TextInputAction)> onAction;
  std::function<void()> onFocus;
  // A hardware key the input method does not turn into text ("Enter"), with
  // whether Shift was held.
  std::function<void(const std::string& key, bool shift)> onKey;
};

// The input element: a "textField" node without a size whose editing state
// (text, selection, composing range) the host's input method changes through
// "edit", with "action" for the action button, "key" for a hardware key
// ({"key": "Enter", "shift": true}) and "focus".
class ImeField final : public Primitive<ImeField, ImeFieldOptions> {
 public:
  ImeField(ImeFieldOptions options, ImeFieldHandlers handlers)
      : Primitive(std::move(options), WidgetList{}), _handlers(std::move(handlers)) {}
  std::string_view kind() const override { return "textField"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void describeHandlers(HandlerSet& handlers) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;

 private:
  ImeFieldHandlers _handlers;
};

// The first render node of `kind` at or below `root` (depth first), or null.
RenderObjectElement* findRenderKind(RenderObjectElement& root, std::string_view kind);

}  // namespace tk::editor::detail
