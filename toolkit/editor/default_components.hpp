#pragma once

#include <memory>

#include "toolkit/editor/component_builder.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

// The editor's standard components and their builders: paragraphs (every block
// type), list items, tasks, images and horizontal rules.
namespace tk::editor {

class Editor;

// Draws a list item's bullet in the slot before its text.
using BulletBuilder = Callback<WidgetPtr(BuildContext&, const ListItemComponentViewModel&)>;

// A node's text: the spans its attributions give, its alignment, its caret and
// selection carried in its render node ("documentText") for the layout.
class TextComponent final : public StatelessWidget {
 public:
  explicit TextComponent(std::shared_ptr<const TextComponentViewModel> viewModel) : _viewModel(std::move(viewModel)) {}
  const TextComponentViewModel& viewModel() const noexcept { return *_viewModel; }
  WidgetPtr build(BuildContext& context) const override;

 private:
  std::shared_ptr<const TextComponentViewModel> _viewModel;
};

// A paragraph: its text inside the block's padding and background.
class ParagraphComponent final : public StatelessWidget {
 public:
  explicit ParagraphComponent(std::shared_ptr<const TextComponentViewModel> viewModel)
      : _viewModel(std::move(viewModel)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  std::shared_ptr<const TextComponentViewModel> _viewModel;
};

// A list item: the bullet (a dot, or the item's number) in a slot indented by
// its level, then its text. `bullet` replaces the dot of unordered items;
// `text` replaces the editable text (a view of it that takes no caret).
class ListItemComponent final : public StatelessWidget {
 public:
  explicit ListItemComponent(std::shared_ptr<const ListItemComponentViewModel> viewModel, BulletBuilder bullet = {},
                             WidgetPtr text = nullptr)
      : _viewModel(std::move(viewModel)), _bullet(std::move(bullet)), _text(std::move(text)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  std::shared_ptr<const ListItemComponentViewModel> _viewModel;
  BulletBuilder _bullet;
  WidgetPtr _text;
};

// A task: a check box that toggles completion through `onToggle`, then its text.
class TaskComponent final : public StatelessWidget {
 public:
  TaskComponent(std::shared_ptr<const TaskComponentViewModel> viewModel, Callback<void(bool)> onToggle)
      : _viewModel(std::move(viewModel)), _onToggle(std::move(onToggle)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  std::shared_ptr<const TaskComponentViewModel> _viewModel;
  Callback<void(bool)> _onToggle;
};

// An image at its expected size (its width at most the available one).
class ImageComponent final : public StatelessWidget {
 public:
  explicit ImageComponent(std::shared_ptr<const ImageComponentViewModel> viewModel)
      : _viewModel(std::move(viewModel)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  std::shared_ptr<const ImageComponentViewModel> _viewModel;
};

class HorizontalRuleComponent final : public StatelessWidget {
 public:
  explicit HorizontalRuleComponent(std::shared_ptr<const HorizontalRuleComponentViewModel> viewModel)
      : _viewModel(std::move(viewModel)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  std::shared_ptr<const HorizontalRuleComponentViewModel> _viewModel;
};

// Paragraph nodes of any block type.
class ParagraphComponentBuilder : public ComponentBuilder {
 public:
  ComponentViewModelPtr createViewModel(const Document& document, const DocumentNode& node) const override;
  WidgetPtr createComponent(const ComponentContext& context, const ComponentViewModel& viewModel) const override;
};

// List-item nodes; ordered items are numbered within their run at their level.
class ListItemComponentBuilder : public ComponentBuilder {
 public:
  explicit ListItemComponentBuilder(BulletBuilder bullet = {}) : _bullet(std::move(bullet)) {}
  ComponentViewModelPtr createViewModel(const Document& document, const DocumentNode& node) const override;
  WidgetPtr createComponent(const ComponentContext& context, const ComponentViewModel& viewModel) const override;

 private:
  BulletBuilder _bullet;
};

// Task nodes; the check box runs a completion change through `editor`.
class TaskComponentBuilder : public ComponentBuilder {
 public:
  explicit TaskComponentBuilder(std::weak_ptr<Editor> editor = {}) : _editor(std::move(editor)) {}
  ComponentViewModelPtr createViewModel(const Document& document, const DocumentNode& node) const override;
  WidgetPtr createComponent(const ComponentContext& context, const ComponentViewModel& viewModel) const override;

 private:
  std::weak_ptr<Editor> _editor;
};

class ImageComponentBuilder : public ComponentBuilder {
 public:
  ComponentViewModelPtr createViewModel(const Document& document, const DocumentNode& node) const override;
  WidgetPtr createComponent(const ComponentContext& context, const ComponentViewModel& viewModel) const override;
};

class HorizontalRuleComponentBuilder : public ComponentBuilder {
 public:
  ComponentViewModelPtr createViewModel(const Document& document, const DocumentNode& node) const override;
  WidgetPtr createComponent(const ComponentContext& context, const ComponentViewModel& viewModel) const override;
};

// Paragraph, list item, task, image, horizontal rule, in that order.
ComponentBuilders defaultComponentBuilders(std::weak_ptr<Editor> editor = {});

}  // namespace tk::editor
