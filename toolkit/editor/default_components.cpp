/*
 * Supplies the stock builders and components for paragraphs, list items, tasks, images and
 * horizontal rules. A builder first copies what it needs from a node into a view model, and later
 * wraps a copy of that model in a component, whose build() draws from it. Both steps answer null
 * for kinds that are not the builder's own. Changes flow back in one place: a tap on a task's box
 * sends a request to the editor, and the component itself alters nothing.
 */
#include "toolkit/editor/default_components.hpp"

#include <algorithm>
#include <set>

#include "toolkit/editor/detail/editor_render_nodes.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/task_node.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace tk::editor {

namespace default_components_detail {

TextAlign alignOf(const DocumentNode& node) {
  const auto align = node.metadataString(metadata_keys::textAlign);
  if (!align) return TextAlign::left;
  if (*align == text_aligns::center) return TextAlign::center;
  if (*align == text_aligns::right) return TextAlign::right;
  if (*align == text_aligns::justify) return TextAlign::justify;
  // An alignment value not known here falls back to left, as a missing one does.
  return TextAlign::left;
}

// The fields every text model takes from its node.
void fillText(TextComponentViewModel& model, const TextNode& node) {
  model.createdAt = metadataInt(node.metadata(), metadata_keys::createdAt);
  model.text = node.text();
  model.blockType = node.blockType();
  model.textAlign = alignOf(node);
}

// One span per run of equal attributions (and composing state).
TextSpan spansOf(const TextComponentViewModel& model) {
  const auto& text = model.text;
  // The set keeps the cut points sorted and free of duplicates. For a text of 10 units with bold
  // [2,6) and composing 4 to 8, the cuts are 0, 2, 4, 6, 8 and 10. That gives five pieces, of
  // which [4,6) and [6,8) are underlined.
  std::set<int> cuts{0, text.length()};
  for (const auto& span : text.spans()) {
    cuts.insert(span.start);
    cuts.insert(span.end);
  }
  if (const auto& c = model.composingRegion) {
    // The extent may lie before the base, so the ends are ordered first. The clamp keeps cuts
    // inside the text if the region reaches past it.
    cuts.insert(std::clamp(std::min(c->baseOffset, c->extentOffset), 0, text.length()));
    cuts.insert(std::clamp(std::max(c->baseOffset, c->extentOffset), 0, text.length()));
  }
  TextSpan root;
  root.style = model.textStyle;
  // An empty text still hands on the block's style, with no children.
  if (text.isEmpty()) return root;
  for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
    const int a = *it;
    const int b = *std::next(it);
    if (a >= b) continue;
    TextSpan piece;
    const auto from = text.byteOffset(a);
    // Cuts are UTF-16 offsets but the string is UTF-8, so both ends are converted to bytes.
    piece.text = text.text().substr(from, text.byteOffset(b) - from);
    // No span starts or ends inside a piece, so the style at its first unit holds for all of it.
    piece.style = model.styleAt(a);
    if (const auto& c = model.composingRegion;
        c && a >= std::min(c->baseOffset, c->extentOffset) && b <= std::max(c->baseOffset, c->extentOffset)) {
      // This replaces a decoration set by the attributions: struck-through text shows an underline
      // instead while it is being composed.
      piece.style.decoration = TextDecoration::underline;
    }
    root.children.push_back(std::move(piece));
  }
  return root;
}

template <class Model>
std::shared_ptr<const Model> shareAs(const ComponentViewModel& viewModel) {
  const auto* typed = dynamic_cast<const Model*>(&viewModel);
  // The cast alone would also accept subclasses: a list item's model is a text model too, and the
  // paragraph builder would take it and lose its bullet. Requiring the exact type makes that
  // builder decline.
  if (typed == nullptr || typeid(*typed) != typeid(Model)) return nullptr;
  // A copy is shared with the component, so the caller's model need not outlive this call.
  return std::make_shared<const Model>(*typed);
}

}  // namespace default_components_detail


WidgetPtr TextComponent::build(BuildContext&) const {
  const auto& vm = *_viewModel;
  return detail::TextFrame({vm.nodeId, vm.textSelection(), vm.composingRegion},
                           Text::rich(default_components_detail::spansOf(vm), TextOptions{.textAlign = vm.textAlign}));
}

WidgetPtr ParagraphComponent::build(BuildContext&) const {
  WidgetPtr text = TextComponent(_viewModel);
  // The inner padding and rounded corners come with the background; without one the text stands
  // bare.
  if (!_viewModel->backgroundColor) return text;
  return Box({.padding = EdgeInsets::symmetric(12, 8),
              .color = _viewModel->backgroundColor,
              .borderRadius = BorderRadius::circular(_viewModel->borderRadius)},
             text);
}

WidgetPtr ListItemComponent::build(BuildContext& context) const {
  const auto& vm = *_viewModel;
  WidgetPtr bullet;
  if (vm.type == ListItemType::ordered) {
    // The number takes the style of the first character, so an item starting in bold gets a bold
    // number. Ordered items do not consult the custom bullet.
    bullet = Padding(EdgeInsets::only(0, 0, 6, 0), Text(std::to_string(vm.ordinal) + ".", vm.styleAt(0)));
  } else if (_bullet) {
    bullet = _bullet(context, vm);
  } else {
    // A dot on the first line's middle.
    const double lineHeight = vm.textStyle.fontSize.value_or(14) * vm.textStyle.height.value_or(1.25);
    // With the fallbacks, a line is 14 * 1.25 = 17.5 high, so a bullet of 6 gets (17.5 - 6) / 2 =
    // 5.75 above it. The max stops a bullet taller than the line from giving a negative inset.
    bullet = Padding(EdgeInsets::only(0, std::max(0.0, (lineHeight - vm.bulletSize) / 2), 8, 0),
                     Box({.width = vm.bulletSize,
                          .height = vm.bulletSize,
                          .color = vm.bulletColor.value_or(vm.textStyle.color.value_or(Color(0xFF000000))),
                          .shape = BoxShape::circle}));
  }
  // The marker column is one level wide even at indent 0: with 24 per level, indent 0 gives 24 and
  // indent 2 gives 72. The marker sits at its right edge, next to the text.
  return Row({.crossAxisAlignment = CrossAxisAlignment::start},
             {SizedBox({.width = vm.indentPerLevel * (vm.indent + 1)},
                       Align({.alignment = Alignment::topRight()}, bullet)),
              Expanded(_text ? _text : WidgetPtr(TextComponent(_viewModel)))});
}

WidgetPtr TaskComponent::build(BuildContext&) const {
  const auto& vm = *_viewModel;
  const bool complete = vm.isComplete;
  // The callback and the flag are copied into the closure, so a tap does not reach back into this
  // component. It asks for the opposite of the state drawn here; the box changes once a new model
  // arrives.
  auto toggle = _onToggle;
  WidgetPtr box = GestureDetector(
      {.onTap = VoidCallback([toggle, complete] {
         if (toggle) toggle(!complete);
       }),
       .behavior = HitTestBehavior::opaque},
      Padding(EdgeInsets::only(0, 2, 8, 0),
              Box({.width = 18,
                   .height = 18,
                   .color = complete ? std::optional<Color>(vm.caretColor) : std::nullopt,
                   .border = Border::all(vm.caretColor, 1.5),
                   .borderRadius = BorderRadius::circular(4)})));
  return Row({.crossAxisAlignment = CrossAxisAlignment::start}, {box, Expanded(TextComponent(_viewModel))});
}

WidgetPtr ImageComponent::build(BuildContext&) const {
  const auto& vm = *_viewModel;
  ImageOptions options;
  // A dimension the node does not give is left unset in the options, so one may be fixed without
  // the other.
  if (vm.expectedSize.width) options.width = *vm.expectedSize.width;
  if (vm.expectedSize.height) options.height = *vm.expectedSize.height;
  options.fit = BoxFit::contain;
  options.opacity = vm.opacity;
  // Without alternative text no label is set, rather than an empty one.
  if (!vm.altText.empty()) options.semanticLabel = vm.altText;
  return Align({.alignment = Alignment::centerLeft()}, Image::network(vm.imageUrl, std::move(options)));
}

WidgetPtr HorizontalRuleComponent::build(BuildContext&) const {
  const auto& vm = *_viewModel;
  return Opacity(vm.opacity, Box({.height = vm.thickness, .color = vm.color}));
}

ComponentViewModelPtr ParagraphComponentBuilder::createViewModel(const Document&, const DocumentNode& node) const {
  // The cast accepts classes derived from ParagraphNode as well, so a builder for such a class has
  // to be asked before this one.
  const auto* paragraph = dynamic_cast<const ParagraphNode*>(&node);
  if (paragraph == nullptr) return nullptr;
  auto model = std::make_shared<TextComponentViewModel>(node.id());
  default_components_detail::fillText(*model, *paragraph);
  return model;
}

WidgetPtr ParagraphComponentBuilder::createComponent(const ComponentContext&,
                                                     const ComponentViewModel& viewModel) const {
  auto model = default_components_detail::shareAs<TextComponentViewModel>(viewModel);
  return model ? WidgetPtr(ParagraphComponent(std::move(model))) : nullptr;
}

ComponentViewModelPtr ListItemComponentBuilder::createViewModel(const Document& document,
                                                                const DocumentNode& node) const {
  const auto* item = dynamic_cast<const ListItemNode*>(&node);
  if (item == nullptr) return nullptr;
  auto model = std::make_shared<ListItemComponentViewModel>(node.id());
  default_components_detail::fillText(*model, *item);
  model->type = item->type();
  model->indent = item->indent();
  if (item->type() == ListItemType::ordered) {
    // Counted back through the run: deeper items do not break it, anything else does.
    int ordinal = 1;
    // The number is worked out from the document, not stored in the node. If an ordered item, a
    // deeper item and another ordered item stand before this one at its level, it gets 3. Each new
    // model walks back through its run, so the cost grows with the run's length. A node not found
    // in the document gets 1.
    for (auto index = document.indexOf(node.id()).value_or(0); index > 0; --index) {
      const auto* before = dynamic_cast<const ListItemNode*>(document.nodeAt(index - 1).get());
      if (before == nullptr || before->indent() < item->indent()) break;
      // Deeper items are passed over before the type is looked at, so a nested unordered item does
      // not restart the count, while an unordered one at the same level does.
      if (before->indent() > item->indent()) continue;
      if (before->type() != ListItemType::ordered) break;
      ++ordinal;
    }
    // Being part of the compared model, a changed number makes the item's component be made again
    // when an earlier item comes or goes.
    model->ordinal = ordinal;
  }
  return model;
}

WidgetPtr ListItemComponentBuilder::createComponent(const ComponentContext&,
                                                    const ComponentViewModel& viewModel) const {
  auto model = default_components_detail::shareAs<ListItemComponentViewModel>(viewModel);
  return model ? WidgetPtr(ListItemComponent(std::move(model), _bullet)) : nullptr;
}

ComponentViewModelPtr TaskComponentBuilder::createViewModel(const Document&, const DocumentNode& node) const {
  const auto* task = dynamic_cast<const TaskNode*>(&node);
  if (task == nullptr) return nullptr;
  auto model = std::make_shared<TaskComponentViewModel>(node.id());
  default_components_detail::fillText(*model, *task);
  model->isComplete = task->isComplete();
  return model;
}

WidgetPtr TaskComponentBuilder::createComponent(const ComponentContext&, const ComponentViewModel& viewModel) const {
  auto model = default_components_detail::shareAs<TaskComponentViewModel>(viewModel);
  if (!model) return nullptr;
  // The editor is held weakly, so the widget does not keep it alive and a tap after it is gone
  // does nothing. The id is copied here, before the model is moved away below.
  auto toggle = [editor = _editor, id = model->nodeId](bool complete) {
    if (auto e = editor.lock()) e->execute(requests::ChangeTaskCompletion{id, complete});
  };
  return TaskComponent(std::move(model), toggle);
}

ComponentViewModelPtr ImageComponentBuilder::createViewModel(const Document&, const DocumentNode& node) const {
  const auto* image = dynamic_cast<const ImageNode*>(&node);
  if (image == nullptr) return nullptr;
  auto model = std::make_shared<ImageComponentViewModel>(node.id());
  model->createdAt = metadataInt(node.metadata(), metadata_keys::createdAt);
  model->imageUrl = image->imageUrl();
  model->altText = image->altText();
  model->expectedSize = image->expectedSize();
  return model;
}

WidgetPtr ImageComponentBuilder::createComponent(const ComponentContext&, const ComponentViewModel& viewModel) const {
  auto model = default_components_detail::shareAs<ImageComponentViewModel>(viewModel);
  return model ? WidgetPtr(ImageComponent(std::move(model))) : nullptr;
}

ComponentViewModelPtr HorizontalRuleComponentBuilder::createViewModel(const Document&, const DocumentNode& node) const {
  // The node is checked for its type alone; colour and thickness keep the model's defaults.
  if (dynamic_cast<const HorizontalRuleNode*>(&node) == nullptr) return nullptr;
  auto model = std::make_shared<HorizontalRuleComponentViewModel>(node.id());
  model->createdAt = metadataInt(node.metadata(), metadata_keys::createdAt);
  return model;
}

WidgetPtr HorizontalRuleComponentBuilder::createComponent(const ComponentContext&,
                                                          const ComponentViewModel& viewModel) const {
  auto model = default_components_detail::shareAs<HorizontalRuleComponentViewModel>(viewModel);
  return model ? WidgetPtr(HorizontalRuleComponent(std::move(model))) : nullptr;
}

// The builders are asked in list order, so a program's own builder for one of these kinds belongs
// in front of them. The editor is needed for task taps alone.
ComponentBuilders defaultComponentBuilders(std::weak_ptr<Editor> editor) {
  return {std::make_shared<ParagraphComponentBuilder>(), std::make_shared<ListItemComponentBuilder>(),
          std::make_shared<TaskComponentBuilder>(std::move(editor)), std::make_shared<ImageComponentBuilder>(),
          std::make_shared<HorizontalRuleComponentBuilder>()};
}

}  // namespace tk::editor
