#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/editor/attributed_text.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/node_position.hpp"
#include "toolkit/editor/stylesheet.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/painting/text_style.hpp"

// The per-node layout data component builders make: one view model per node,
// compared with the last one to decide whether the node's component is made
// again. Whatever a component shows must come from its view model.
namespace tk::editor {

class ComponentViewModel {
 public:
  explicit ComponentViewModel(std::string nodeId) : nodeId(std::move(nodeId)) {}
  virtual ~ComponentViewModel() = default;

  std::string nodeId;
  std::optional<std::int64_t> createdAt;  // the node's creation time, when its metadata has one
  EdgeInsets padding;
  double opacity = 1;
  Color selectionColor = Color(0x290086FF);
  Color caretColor = Color(0xFF000000);
  // The composer's selection inside this node, none when it is elsewhere.
  std::optional<NodeSelection> selection;

  // Takes what the stylesheet decides for the node (padding; text models also
  // the text style). The editor calls it after the builder made the model.
  virtual void applyStyles(const BlockStyle& style, const Stylesheet& stylesheet);
  // Same dynamic type and the same values. Subclasses compare their own fields
  // and call their base.
  virtual bool equals(const ComponentViewModel& other) const;

 protected:
  ComponentViewModel(const ComponentViewModel&) = default;
};
using ComponentViewModelPtr = std::shared_ptr<ComponentViewModel>;

// A node of text: paragraphs (any block type), list items, tasks.
class TextComponentViewModel : public ComponentViewModel {
 public:
  using ComponentViewModel::ComponentViewModel;

  AttributedText text;
  std::optional<std::string> blockType;
  TextAlign textAlign = TextAlign::left;
  TextStyle textStyle;       // the block's style
  InlineStyler inlineStyles;  // from the stylesheet
  std::optional<Color> backgroundColor;
  double borderRadius = 0;
  // The input method's composing range inside this node (drawn underlined).
  std::optional<TextNodeSelection> composingRegion;

  void applyStyles(const BlockStyle& style, const Stylesheet& stylesheet) override;
  bool equals(const ComponentViewModel& other) const override;
  // The style of the text at `offset` (its attributions over the block's style).
  TextStyle styleAt(int offset) const;
  // The text selection inside this node, if the selection is a text one here.
  std::optional<TextNodeSelection> textSelection() const;
};

class ListItemComponentViewModel : public TextComponentViewModel {
 public:
  using TextComponentViewModel::TextComponentViewModel;

  ListItemType type = ListItemType::unordered;
  int indent = 0;
  int ordinal = 1;  // ordered items: the number shown
  double bulletSize = 6;
  std::optional<Color> bulletColor;
  double indentPerLevel = 24;

  void applyStyles(const BlockStyle& style, const Stylesheet& stylesheet) override;
  bool equals(const ComponentViewModel& other) const override;
};

class TaskComponentViewModel : public TextComponentViewModel {
 public:
  using TextComponentViewModel::TextComponentViewModel;

  bool isComplete = false;

  bool equals(const ComponentViewModel& other) const override;
};

class ImageComponentViewModel : public ComponentViewModel {
 public:
  using ComponentViewModel::ComponentViewModel;

  std::string imageUrl;
  std::string altText;
  ImageNode::Size expectedSize;

  bool equals(const ComponentViewModel& other) const override;
};

class HorizontalRuleComponentViewModel : public ComponentViewModel {
 public:
  using ComponentViewModel::ComponentViewModel;

  Color color = Color(0xFFD0D0D0);
  double thickness = 1;

  bool equals(const ComponentViewModel& other) const override;
};

}  // namespace tk::editor
