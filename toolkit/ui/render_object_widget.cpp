#include "toolkit/ui/render_object_widget.hpp"

#include <algorithm>

#include "toolkit/ui/build_owner.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

std::unique_ptr<Element> RenderObjectWidget::createElement() const {
  return std::make_unique<RenderObjectElement>(nullptr);
}

RenderObjectElement::~RenderObjectElement() = default;

const nlohmann::ordered_json& RenderObjectElement::props() const {
  if (!_props) {
    _props.emplace(nlohmann::ordered_json::object());
    renderWidget().writeProps(*_props);
  }
  return *_props;
}

std::int64_t RenderObjectElement::handlerId(std::string_view event) const {
  for (const auto& [name, id] : _handlerIds) {
    if (name == event) return id;
  }
  return 0;
}

void RenderObjectElement::forEachChild(FunctionRef<void(Element&)> visit) const {
  for (const auto& child : _children) {
    if (child) visit(*child);
  }
}

namespace {
void collectRender(Element& e, FunctionRef<void(RenderObjectElement&)> visit) {
  if (auto* r = e.asRenderObject()) {
    visit(*r);
    return;
  }
  e.forEachChild([&](Element& child) { collectRender(child, visit); });
}
}  // namespace

void RenderObjectElement::forEachRenderChild(FunctionRef<void(RenderObjectElement&)> visit) const {
  for (const auto& child : _children) {
    if (child) collectRender(*child, visit);
  }
}

RenderObjectElement* RenderObjectElement::renderParent() const {
  for (Element* p = parent(); p != nullptr; p = p->parent()) {
    if (auto* r = p->asRenderObject()) return r;
  }
  return nullptr;
}

RenderNode RenderObjectElement::snapshot() const {
  // Built in place: a default node would allocate props only to replace them.
  RenderNode node{std::string(kind()), props(), {}, _handlerIds};
  std::size_t count = 0;
  forEachRenderChild([&](RenderObjectElement&) { ++count; });
  node.children.reserve(count);
  forEachRenderChild([&](RenderObjectElement& child) { node.children.push_back(child.snapshot()); });
  return node;
}

void RenderObjectElement::mount(Element* parent) {
  Element::mount(parent);
  updateHandlers();
  for (const auto& w : renderWidget().children()) _children.push_back(updateChild(nullptr, w));
  owner().markRenderChanged();
}

void RenderObjectElement::update(const WidgetPtr& newWidget) {
  WidgetPtr old = widgetPtr();
  Element::update(newWidget);
  if (!renderWidget().sameRenderProps(static_cast<const RenderObjectWidget&>(*old))) {
    _props.reset();
    owner().markRenderChanged();
  }
  updateHandlers();
  // Children added, removed or moved change the tree even when no node's
  // properties do.
  _previousChildren.clear();
  for (const auto& c : _children) _previousChildren.push_back(c.get());
  updateChildren(_children, renderWidget().children());
  bool same = _previousChildren.size() == _children.size();
  for (std::size_t i = 0; same && i < _children.size(); ++i) same = _previousChildren[i] == _children[i].get();
  if (!same) owner().markRenderChanged();
}

void RenderObjectElement::unmount() {
  auto& registry = binding().handlers();
  for (const auto& [name, id] : _handlerIds) registry.remove(id);
  _handlerIds.clear();
  Element::unmount();
}

std::unique_ptr<Element> RenderObjectElement::forgetChild(Element& child) {
  for (auto& c : _children) {
    if (c.get() == &child) {
      owner().markRenderChanged();
      return std::move(c);
    }
  }
  return nullptr;
}

void RenderObjectElement::updateHandlers() {
  HandlerSet set;
  renderWidget().describeHandlers(set);
  if (set.empty() && _handlerIds.empty()) return;
  auto& registry = binding().handlers();
  std::vector<std::pair<std::string, std::int64_t>> ids;
  ids.reserve(set.entries().size());
  bool changed = false;
  for (auto& entry : set.entries()) {
    const auto& event = entry.first;
    auto& handler = entry.second;
    auto it = std::find_if(_handlerIds.begin(), _handlerIds.end(), [&](const auto& p) { return p.first == event; });
    if (it != _handlerIds.end()) {
      registry.set(it->second, std::move(handler));
      ids.emplace_back(event, it->second);
      it->second = 0;  // kept
    } else {
      ids.emplace_back(event, registry.add(std::move(handler)));
      changed = true;
    }
  }
  for (const auto& [event, id] : _handlerIds) {
    if (id != 0) {
      registry.remove(id);
      changed = true;
    }
  }
  _handlerIds = std::move(ids);
  if (changed) owner().markRenderChanged();
}

}  // namespace tk
