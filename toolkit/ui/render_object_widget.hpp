#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/base/json.hpp"
#include "toolkit/ui/element.hpp"
#include "toolkit/ui/handler_registry.hpp"
#include "toolkit/ui/render_node.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

// A primitive: a widget that appears in the render tree as one node of `kind`,
// with its properties written as data and its callbacks registered by id.
class RenderObjectWidget : public Widget {
 public:
  virtual std::string_view kind() const = 0;
  virtual std::span<const WidgetPtr> children() const { return {}; }
  virtual void writeProps(nlohmann::ordered_json& /*props*/) const {}
  // True when `oldWidget` (same type) shows the same properties: no redraw.
  virtual bool sameRenderProps(const RenderObjectWidget& oldWidget) const = 0;
  virtual void describeHandlers(HandlerSet& /*handlers*/) const {}

  std::unique_ptr<Element> createElement() const override;

 protected:
  using Widget::Widget;
};

class RenderObjectElement final : public Element {
 public:
  using Element::Element;
  ~RenderObjectElement() override;

  const RenderObjectWidget& renderWidget() const noexcept {
    return static_cast<const RenderObjectWidget&>(widget());
  }
  std::string_view kind() const { return renderWidget().kind(); }
  const nlohmann::ordered_json& props() const;
  const std::vector<std::pair<std::string, std::int64_t>>& handlers() const noexcept { return _handlerIds; }
  // The id registered for `event`, or 0.
  std::int64_t handlerId(std::string_view event) const;

  void forEachChild(FunctionRef<void(Element&)> visit) const override;
  // The render elements directly below this one, through component elements.
  void forEachRenderChild(FunctionRef<void(RenderObjectElement&)> visit) const;
  RenderObjectElement* asRenderObject() override { return this; }
  RenderObjectElement* renderParent() const;

  RenderNode snapshot() const;

 protected:
  void mount(Element* parent) override;
  void update(const WidgetPtr& newWidget) override;
  void unmount() override;
  std::unique_ptr<Element> forgetChild(Element& child) override;

 private:
  void updateHandlers();

  std::vector<std::unique_ptr<Element>> _children;
  std::vector<Element*> _previousChildren;  // scratch, kept to spare allocations
  mutable std::optional<nlohmann::ordered_json> _props;
  std::vector<std::pair<std::string, std::int64_t>> _handlerIds;
};

// Base of the primitives: typed options compared field by field, children kept
// as given. `Self` is the primitive's own class.
template <class Self, class Options>
class Primitive : public RenderObjectWidget {
 public:
  const Options& options() const noexcept { return _options; }
  std::span<const WidgetPtr> children() const override { return _children; }
  bool sameRenderProps(const RenderObjectWidget& oldWidget) const override {
    return _options == static_cast<const Self&>(oldWidget)._options;
  }

 protected:
  explicit Primitive(Options options, WidgetList children = {}, Key key = {})
      : RenderObjectWidget(std::move(key)), _options(std::move(options)), _children(std::move(children)) {
    std::erase(_children, nullptr);
  }
  Primitive(Options options, WidgetPtr child, Key key = {})
      : Primitive(std::move(options), child ? WidgetList{std::move(child)} : WidgetList{}, std::move(key)) {}

  Options _options;
  WidgetList _children;
};

// Shown in place of a widget whose build failed.
class ErrorWidget final : public RenderObjectWidget {
 public:
  explicit ErrorWidget(std::string message) : _message(std::move(message)) {}
  std::string_view kind() const override { return "error"; }
  void writeProps(nlohmann::ordered_json& props) const override { props["message"] = _message; }
  bool sameRenderProps(const RenderObjectWidget& old) const override {
    return _message == static_cast<const ErrorWidget&>(old)._message;
  }
  const std::string& message() const noexcept { return _message; }

 private:
  std::string _message;
};

}  // namespace tk
