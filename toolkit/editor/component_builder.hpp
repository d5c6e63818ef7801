#pragma once

#include <memory>
#include <typeinfo>
#include <vector>

#include "toolkit/editor/component_view_models.hpp"
#include "toolkit/editor/document.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk::editor {

// What a builder has at hand when it makes a component.
struct ComponentContext {
  const Document& document;
};

// Turns a node into a view model, and a view model into the widget that shows
// the node (its component). Either step may decline (null): the editor asks
// the builders in order and the first that accepts wins, separately for each
// step. A builder declines a view model that is not of the kind it made.
class ComponentBuilder {
 public:
  virtual ~ComponentBuilder() = default;

  virtual ComponentViewModelPtr createViewModel(const Document& document, const DocumentNode& node) const = 0;
  virtual WidgetPtr createComponent(const ComponentContext& context, const ComponentViewModel& viewModel) const = 0;

  // Whether components this builder made stay right under `previous` (the
  // builder of the same place in the editor's last list). A component is made
  // again only when its view model changes, so a builder whose components read
  // settings of its own (a highlighted node, a colour, keys) compares them here,
  // or puts them in its view models. When any builder of a new list answers
  // false, every component is made again.
  virtual bool sameOutputAs(const ComponentBuilder& previous) const { return typeid(*this) == typeid(previous); }
};
using ComponentBuilderPtr = std::shared_ptr<const ComponentBuilder>;
using ComponentBuilders = std::vector<ComponentBuilderPtr>;

}  // namespace tk::editor
