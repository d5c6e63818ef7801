/*
 * Turns the nodes of the edited document into the widgets that show them, one builder per kind of
 * block. Each builder works in two steps: createViewModel takes a node and returns null when it is
 * not its kind, then createComponent takes a view model under the same rule. Values shown beside
 * the text, such as a quote's author or a chapter's number, travel in the view model so that a
 * change in them is seen by its comparison. The factory at the end wraps each builder in one that
 * adds the long press, the highlight and the section key.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_component_builders.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_separator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_h2_title_separator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_horizontal_rule.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_latex_aware_markdown_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_list_bullet_marker.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/editor/default_components.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/proxy_widget.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {

namespace sheet_content_edition_builders_detail {

namespace ed = tk::editor;
using Options = SheetContentEditionComponentBuildersOptions;

const ed::TextComponentViewModel* asText(const ed::ComponentViewModel& vm) {
  return dynamic_cast<const ed::TextComponentViewModel*>(&vm);
}
bool paragraphOfType(const ed::DocumentNode& node, std::string_view type) {
  return dynamic_cast<const ed::ParagraphNode*>(&node) != nullptr && node.blockType() == type;
}
// List items are text view models too, so they are ruled out by type before the block type is
// compared.
bool textOfType(const ed::ComponentViewModel& vm, std::string_view type) {
  const auto* text = asText(vm);
  return text != nullptr && dynamic_cast<const ed::ListItemComponentViewModel*>(&vm) == nullptr &&
         text->blockType == type;
}

// The block's own text component, typeset when it holds mathematics.
tk::WidgetPtr wrappedText(const ed::TextComponentViewModel& vm, tk::WidgetPtr component) {
  const auto& text = vm.text.text();
  return sheetContentEditionWrapReadOnlyTextComponent(std::move(component), text,
                                                      sheetContentEditionTextContainsMath(text), vm.textStyle);
}

// Copies the text part alone into a model the component can own; anything a derived view model
// adds is cut off. The view model must be a text one, as the cast is not checked here.
std::shared_ptr<const ed::TextComponentViewModel> sharedText(const ed::ComponentViewModel& vm) {
  return std::make_shared<const ed::TextComponentViewModel>(*asText(vm));
}

// A paragraph builder that accepts one block type only.
class TypedParagraphBuilder : public ed::ComponentBuilder {
 public:
  // The type is the single filter for both steps: createViewModel tests the node's block type with
  // it, and accepts tests the view model's. Derived builders call accepts before they use asText,
  // which is then never null.
  explicit TypedParagraphBuilder(std::string type) : _type(std::move(type)) {}
  ed::ComponentViewModelPtr createViewModel(const ed::Document& document, const ed::DocumentNode& node) const override {
    if (!paragraphOfType(node, _type)) return nullptr;
    return ed::ParagraphComponentBuilder().createViewModel(document, node);
  }

 protected:
  bool accepts(const ed::ComponentViewModel& vm) const { return textOfType(vm, _type); }

 private:
  std::string _type;
};

// A rule shows no selection or caret of its own and takes no padding: its
// colours stay transparent whatever the editor's stylesheet gives the blocks.
class HorizontalRuleViewModel final : public ed::HorizontalRuleComponentViewModel {
 public:
  using ed::HorizontalRuleComponentViewModel::HorizontalRuleComponentViewModel;
  void applyStyles(const ed::BlockStyle& style, const ed::Stylesheet& stylesheet) override {
    ed::HorizontalRuleComponentViewModel::applyStyles(style, stylesheet);
    // Set after the base call, which would otherwise overwrite these values with the stylesheet's.
    padding = {};
    selectionColor = tk::colors::transparent;
    caretColor = tk::colors::transparent;
  }
};

class HorizontalRuleBuilder final : public ed::ComponentBuilder {
 public:
  ed::ComponentViewModelPtr createViewModel(const ed::Document& document, const ed::DocumentNode& node) const override {
    if (dynamic_cast<const ed::HorizontalRuleNode*>(&node) == nullptr) return nullptr;
    // The stock view model is made only to read its creation time; the one returned must be the
    // derived class for its applyStyles to be used.
    const auto standard = ed::HorizontalRuleComponentBuilder().createViewModel(document, node);
    auto vm = std::make_shared<HorizontalRuleViewModel>(node.id());
    vm->createdAt = standard->createdAt;
    // Makes the colours transparent from the start, before any stylesheet has been applied.
    vm->applyStyles({}, {});
    return vm;
  }
  // The read view's rule at the block's opacity; touches reach the editor beneath.
  tk::WidgetPtr createComponent(const ed::ComponentContext&, const ed::ComponentViewModel& vm) const override {
    // Tests the toolkit's base type, so a stock rule view model is drawn as well as the one made
    // above.
    if (dynamic_cast<const ed::HorizontalRuleComponentViewModel*>(&vm) == nullptr) return nullptr;
    return tk::IgnorePointer(tk::Opacity(vm.opacity, SheetContentHorizontalRule()));
  }
};

// The frame is the read view's, while the text inside remains the editor's paragraph component
// unless it holds mathematics.
class BlockquoteBuilder final : public TypedParagraphBuilder {
 public:
  BlockquoteBuilder() : TypedParagraphBuilder(std::string(ed::block_types::blockquote)) {}
  tk::WidgetPtr createComponent(const ed::ComponentContext&, const ed::ComponentViewModel& vm) const override {
    if (!accepts(vm)) return nullptr;
    return SheetContentBlockquote(wrappedText(*asText(vm), ed::ParagraphComponent(sharedText(vm))));
  }
};

// A block's text view model with one more value its component shows: a
// change of that value alone remakes the block too.
template <class Extra>
class TextViewModelWith final : public ed::TextComponentViewModel {
 public:
  TextViewModelWith(const ed::TextComponentViewModel& text, Extra extra)
      : ed::TextComponentViewModel(text), extra(std::move(extra)) {}
  Extra extra;
  // A view model of another kind, or one with a different extra, is unequal. A title whose number
  // goes from 2 to 3 with the same text therefore compares as changed, which the base comparison
  // alone would miss.
  bool equals(const ed::ComponentViewModel& other) const override {
    const auto* o = dynamic_cast<const TextViewModelWith*>(&other);
    return o != nullptr && o->extra == extra && ed::TextComponentViewModel::equals(other);
  }
};
// A quote's author is node metadata, not text (typed, or brought back by an undo).
using QuoteViewModel = TextViewModelWith<std::string>;
// A chapter title's number: a chapter added or removed above it renumbers it.
using ChapterTitleViewModel = TextViewModelWith<int>;

// Shows a quote through the widget function given in the options or, when that is empty, as a
// plain quote that takes no touches.
class QuoteBuilder final : public TypedParagraphBuilder {
 public:
  explicit QuoteBuilder(
      std::function<tk::WidgetPtr(const std::string&, const std::string&, const std::string&)> make)
      : TypedParagraphBuilder(std::string(sheet_content_block_types::quote)), _make(std::move(make)) {}
  ed::ComponentViewModelPtr createViewModel(const ed::Document& document, const ed::DocumentNode& node) const override {
    const auto text = TypedParagraphBuilder::createViewModel(document, node);
    if (!text) return nullptr;
    // Copies the paragraph view model and adds the author; a quote without that metadata gets an
    // empty author, not a failure.
    return std::make_shared<QuoteViewModel>(*asText(*text),
                                            node.metadataString(ed::metadata_keys::quoteAuthor).value_or(""));
  }
  tk::WidgetPtr createComponent(const ed::ComponentContext&, const ed::ComponentViewModel& vm) const override {
    if (!accepts(vm)) return nullptr;
    // A plain text view model of the quote type is accepted as well, and is then shown with an
    // empty author.
    const auto* quote = dynamic_cast<const QuoteViewModel*>(&vm);
    const auto author = quote != nullptr ? quote->extra : std::string();
    if (_make) return _make(vm.nodeId, asText(vm)->text.text(), author);
    return tk::IgnorePointer(SheetContentQuote(
        {.body = tk::Text(asText(vm)->text.text(), asText(vm)->textStyle), .author = author}));
  }

 private:
  std::function<tk::WidgetPtr(const std::string&, const std::string&, const std::string&)> _make;
};

// A table: one block for the editor's caret, its cells edited apart.
class TableViewModel final : public ed::ComponentViewModel {
 public:
  using ed::ComponentViewModel::ComponentViewModel;
  // A copy of the node's cells, compared in equals, so that an edit inside one cell is enough to
  // make the block differ.
  SheetContentTableNode::Rows rows;
  bool equals(const ed::ComponentViewModel& other) const override {
    const auto* o = dynamic_cast<const TableViewModel*>(&other);
    return o != nullptr && o->rows == rows && ed::ComponentViewModel::equals(other);
  }
};

class TableBuilder final : public ed::ComponentBuilder {
 public:
  explicit TableBuilder(
      std::function<tk::WidgetPtr(const std::string&, const std::vector<std::vector<std::string>>&)> make) : _make(std::move(make)) {}
  ed::ComponentViewModelPtr createViewModel(const ed::Document&, const ed::DocumentNode& node) const override {
    const auto* table = dynamic_cast<const SheetContentTableNode*>(&node);
    if (table == nullptr) return nullptr;
    auto vm = std::make_shared<TableViewModel>(node.id());
    // Read from the metadata by hand, as this view model is built directly and not by a stock
    // builder that would fill it in.
    vm->createdAt = ed::metadataInt(node.metadata(), ed::metadata_keys::createdAt);
    vm->rows = table->rows();
    return vm;
  }
  tk::WidgetPtr createComponent(const ed::ComponentContext&, const ed::ComponentViewModel& vm) const override {
    const auto* table = dynamic_cast<const TableViewModel*>(&vm);
    if (table == nullptr) return nullptr;
    if (_make) return _make(vm.nodeId, table->rows);
    // Without a table function the cells are laid out as plain text, each row sharing its width
    // equally between its own cells, and touches are ignored.
    std::vector<tk::WidgetPtr> rows;
    for (const auto& row : table->rows) {
      std::vector<tk::WidgetPtr> cells;
      for (const auto& cell : row) cells.push_back(tk::Expanded(tk::Text(cell)));
      rows.push_back(tk::Row({}, std::move(cells)));
    }
    return tk::IgnorePointer(tk::Column({}, std::move(rows)));
  }

 private:
  std::function<tk::WidgetPtr(const std::string&, const std::vector<std::vector<std::string>>&)> _make;
};

// Draws a chapter title with its number, and a separator above it from the second chapter on. The
// number is fixed when the view model is made, so inserting a heading above changes the view
// models of the titles below it.
class Header2Builder final : public TypedParagraphBuilder {
 public:
  // Either map may be null: without keys the title is not wrapped in a keyed subtree, and without
  // numbers each title is counted from the document.
  Header2Builder(FolderColor color, std::shared_ptr<const std::map<std::string, tk::GlobalKey<>>> keys,
                 std::shared_ptr<const std::map<std::string, int>> numbers)
      : TypedParagraphBuilder(std::string(ed::block_types::header2)),
        _color(color),
        _keys(std::move(keys)),
        _numbers(std::move(numbers)) {}
  ed::ComponentViewModelPtr createViewModel(const ed::Document& document, const ed::DocumentNode& node) const override {
    const auto text = TypedParagraphBuilder::createViewModel(document, node);
    if (!text) return nullptr;
    return std::make_shared<ChapterTitleViewModel>(*asText(*text), numberOf(document, node.id()));
  }
  tk::WidgetPtr createComponent(const ed::ComponentContext& context, const ed::ComponentViewModel& vm) const override {
    if (!accepts(vm)) return nullptr;
    const auto* title = dynamic_cast<const ChapterTitleViewModel*>(&vm);
    // The document is consulted only for a view model that does not carry a number.
    const int number = title != nullptr ? title->extra : numberOf(context.document, vm.nodeId);
    std::vector<tk::WidgetPtr> children;
    // Chapter 1 gets no separator; chapter 2 gets 48 of space, the separator and 48 more before
    // its title. They belong to the title's own component, so they come under its key and its long
    // press too.
    if (number > 1) {
      children.push_back(tk::SizedBox({.height = 48}));
      children.push_back(SheetContentChapterSeparator(20));
      children.push_back(tk::SizedBox({.height = 48}));
    }
    children.push_back(
        SheetContentGrandTitle(number, _color, wrappedText(*asText(vm), ed::ParagraphComponent(sharedText(vm)))));
    tk::WidgetPtr column =
        tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                   std::move(children));
    // A title missing from the map is returned without a key.
    if (_keys) {
      if (const auto it = _keys->find(vm.nodeId); it != _keys->end()) return tk::KeyedSubtree(it->second, column);
    }
    return column;
  }
  // The maps are compared by pointer, not by content: a map altered in place counts as the same
  // output, so new keys or numbers have to come in a new map to be noticed.
  bool sameOutputAs(const ed::ComponentBuilder& previous) const override {
    const auto* p = dynamic_cast<const Header2Builder*>(&previous);
    return p != nullptr && p->_color == _color && p->_keys == _keys && p->_numbers == _numbers;
  }

 private:
  // The prepared map spares a walk through the document for each title. A title not in the map is
  // still counted, so it always has a number.
  int numberOf(const ed::Document& document, const std::string& nodeId) const {
    if (_numbers) {
      if (const auto it = _numbers->find(nodeId); it != _numbers->end()) return it->second;
    }
    return sheetContentGrandTitleChapterNumber(document, nodeId);
  }

  FolderColor _color;
  std::shared_ptr<const std::map<std::string, tk::GlobalKey<>>> _keys;
  std::shared_ptr<const std::map<std::string, int>> _numbers;
};

// Unlike a chapter title, this heading has its separator above it wherever it stands, the first
// one included.
class Header3Builder final : public TypedParagraphBuilder {
 public:
  Header3Builder() : TypedParagraphBuilder(std::string(ed::block_types::header3)) {}
  tk::WidgetPtr createComponent(const ed::ComponentContext&, const ed::ComponentViewModel& vm) const override {
    if (!accepts(vm)) return nullptr;
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                      {SheetContentH2TitleSeparator(),
                       wrappedText(*asText(vm), ed::ParagraphComponent(sharedText(vm)))});
  }
};

// Lets the options' function draw the image, and falls back on the stock component when there is
// no function or the node cannot be found as an image in the document.
class ImageBuilder final : public ed::ComponentBuilder {
 public:
  using Make = std::function<tk::WidgetPtr(const std::string&, const std::string&, const ed::ImageNode::Size&)>;
  explicit ImageBuilder(Make make) : _make(std::move(make)) {}
  ed::ComponentViewModelPtr createViewModel(const ed::Document& document, const ed::DocumentNode& node) const override {
    if (dynamic_cast<const ed::ImageNode*>(&node) == nullptr) return nullptr;
    return ed::ImageComponentBuilder().createViewModel(document, node);
  }
  tk::WidgetPtr createComponent(const ed::ComponentContext& context, const ed::ComponentViewModel& vm) const override {
    if (dynamic_cast<const ed::ImageComponentViewModel*>(&vm) == nullptr) return nullptr;
    if (_make) {
      // The node itself: its address and size as stored, whatever the view model keeps.
      const auto node = std::dynamic_pointer_cast<const ed::ImageNode>(context.document.nodeById(vm.nodeId));
      if (node) return _make(vm.nodeId, node->imageUrl(), node->expectedSize());
    }
    return ed::ImageComponentBuilder().createComponent(context, vm);
  }

 private:
  Make _make;
};

// Keeps the toolkit's list item component, replacing the bullet of unordered items and the text of
// items that hold mathematics.
class ListItemBuilder final : public ed::ComponentBuilder {
 public:
  ed::ComponentViewModelPtr createViewModel(const ed::Document& document, const ed::DocumentNode& node) const override {
    if (dynamic_cast<const ed::ListItemNode*>(&node) == nullptr) return nullptr;
    return ed::ListItemComponentBuilder().createViewModel(document, node);
  }
  tk::WidgetPtr createComponent(const ed::ComponentContext&, const ed::ComponentViewModel& vm) const override {
    const auto* item = dynamic_cast<const ed::ListItemComponentViewModel*>(&vm);
    if (item == nullptr) return nullptr;
    // The whole item is copied here; sharedText would keep only its text part and lose fields such
    // as the item's type.
    auto shared = std::make_shared<const ed::ListItemComponentViewModel>(*item);
    // Stays empty for ordered items, so the bullet marker is never drawn in place of their number.
    ed::BulletBuilder bullet;
    if (item->type == ed::ListItemType::unordered) {
      // The marker takes the style of the text at offset 0, so it follows the item's first
      // character.
      bullet = [](tk::BuildContext&, const ed::ListItemComponentViewModel& model) -> tk::WidgetPtr {
        return tk::Padding(tk::EdgeInsets::only(0, 0, 8, 0),
                           tk::Align({.alignment = tk::Alignment::topRight()},
                                     SheetContentListBulletMarker(model.styleAt(0))));
      };
    }
    // Typeset text keeps its bullet.
    const auto& text = item->text.text();
    if (sheetContentEditionTextContainsMath(text)) {
      // No component needs to be passed: with mathematics present the wrapper ignores that
      // argument and returns its own widget.
      return ed::ListItemComponent(shared, std::move(bullet),
                                   sheetContentEditionWrapReadOnlyTextComponent(nullptr, text, true, item->textStyle));
    }
    return ed::ListItemComponent(shared, std::move(bullet));
  }
};

// Takes a paragraph of whatever block type, headings and quotes included, which is why it comes
// last in the list of builders.
class ParagraphBuilder final : public ed::ComponentBuilder {
 public:
  ed::ComponentViewModelPtr createViewModel(const ed::Document& document, const ed::DocumentNode& node) const override {
    if (dynamic_cast<const ed::ParagraphNode*>(&node) == nullptr) return nullptr;
    return ed::ParagraphComponentBuilder().createViewModel(document, node);
  }
  tk::WidgetPtr createComponent(const ed::ComponentContext&, const ed::ComponentViewModel& vm) const override {
    // List items and tasks have text view models as well, and drawing them as paragraphs would
    // lose their marker or their checkbox.
    if (asText(vm) == nullptr || dynamic_cast<const ed::ListItemComponentViewModel*>(&vm) != nullptr ||
        dynamic_cast<const ed::TaskComponentViewModel*>(&vm) != nullptr) {
      return nullptr;
    }
    return wrappedText(*asText(vm), ed::ParagraphComponent(sharedText(vm)));
  }
};

class HighlightWrapper final : public tk::StatelessWidget {
 public:
  HighlightWrapper(bool highlighted, tk::WidgetPtr child) : _highlighted(highlighted), _child(std::move(child)) {}
  // The same box either way: the component keeps its place (and the global
  // keys in it) when the highlight comes and goes.
  tk::WidgetPtr build(tk::BuildContext& context) const override {
    if (!_highlighted) return tk::Box({}, _child);
    // The infinite width makes the highlight span the available width, not just the length of the
    // text.
    return tk::Box({.width = std::numeric_limits<double>::infinity(),
                    .padding = tk::EdgeInsets::all(6),
                    .color = CustomTokens::layoutSurfaceMedium(context),
                    .borderRadius = tk::BorderRadius::circular(8)},
                   _child);
  }

 private:
  bool _highlighted;
  tk::WidgetPtr _child;
};

// Every component gets a long press for section styling and the highlight
// while its section is being styled.
class LongPressBuilder final : public ed::ComponentBuilder {
 public:
  // Copies just the callback, the keys and the highlighted id out of the options, so the builder
  // does not depend on the options object afterwards.
  LongPressBuilder(ed::ComponentBuilderPtr inner, const Options& options)
      : _inner(std::move(inner)),
        _onLongPress(options.onLongPressSection),
        _sectionKeys(options.sectionKeys),
        _highlighted(options.highlightedSectionNodeId) {}
  ed::ComponentViewModelPtr createViewModel(const ed::Document& document, const ed::DocumentNode& node) const override {
    return _inner->createViewModel(document, node);
  }
  tk::WidgetPtr createComponent(const ed::ComponentContext& context, const ed::ComponentViewModel& vm) const override {
    auto component = _inner->createComponent(context, vm);
    // The inner builder's refusal is passed on as it is. Wrapping a null component would make this
    // builder claim blocks that belong to another one.
    if (!component) return nullptr;
    // The callback and the id are copied into the closure, so a gesture that comes later needs
    // neither this builder nor the view model.
    auto onLongPress = _onLongPress;
    const auto nodeId = vm.nodeId;
    // With no highlighted section the optional is empty and equals no id, so no block is
    // highlighted.
    tk::WidgetPtr wrapped = HighlightWrapper(
        _highlighted == nodeId,
        tk::GestureDetector({.onLongPress = [onLongPress, nodeId] {
                               tk::HapticFeedback::mediumImpact();
                               if (onLongPress) onLongPress(nodeId);
                             },
                             .behavior = tk::HitTestBehavior::translucent},
                            std::move(component)));
    // The key goes outside the highlight, so scrolling to it takes in the whole block. A chapter
    // title can also carry a chapter key further inside; the two maps must hold different keys,
    // since a global key may appear only once in the tree.
    if (_sectionKeys) {
      if (const auto it = _sectionKeys->find(nodeId); it != _sectionKeys->end()) {
        return tk::KeyedSubtree(it->second, std::move(wrapped));
      }
    }
    return wrapped;
  }
  // The callback is left out because function objects cannot be compared, so replacing it alone
  // counts as the same output. The inner builders are compared in turn, which brings in the
  // chapter colour, keys and numbers.
  bool sameOutputAs(const ed::ComponentBuilder& previous) const override {
    const auto* p = dynamic_cast<const LongPressBuilder*>(&previous);
    return p != nullptr && p->_highlighted == _highlighted && p->_sectionKeys == _sectionKeys &&
           _inner->sameOutputAs(*p->_inner);
  }

 private:
  ed::ComponentBuilderPtr _inner;
  std::function<void(const std::string&)> _onLongPress;
  std::shared_ptr<const std::map<std::string, tk::GlobalKey<>>> _sectionKeys;
  std::optional<std::string> _highlighted;
};

}  // namespace sheet_content_edition_builders_detail

tk::WidgetPtr sheetContentEditionWrapReadOnlyTextComponent(tk::WidgetPtr component, const std::string& text,
                                                           bool containsMath, const tk::TextStyle& style) {
  // Text without mathematics goes through untouched, so it stays the editor's own component.
  if (!containsMath) return component;
  auto strong = style;
  strong.fontWeight = tk::FontWeight::w700;
  // The typeset widget replaces the component given. It ignores touches, so that they go to what
  // lies beneath and the text is only read here.
  return tk::IgnorePointer(SheetContentLatexAwareMarkdownText({.text = text, .style = style, .strongStyle = strong}));
}

tk::editor::ComponentBuilders sheetContentEditionComponentBuilders(SheetContentEditionComponentBuildersOptions options) {
  namespace detail = sheet_content_edition_builders_detail;
  // The builders for one block type stand before ParagraphBuilder, which would accept their nodes
  // too and show them as ordinary paragraphs. A new paragraph type therefore has to be added above
  // it.
  const tk::editor::ComponentBuilders inner{
      std::make_shared<detail::HorizontalRuleBuilder>(),
      std::make_shared<detail::BlockquoteBuilder>(),
      std::make_shared<detail::QuoteBuilder>(options.quoteComponent),
      std::make_shared<detail::TableBuilder>(options.tableComponent),
      std::make_shared<detail::Header2Builder>(options.folderColor, options.chapterKeys, options.chapterNumbers),
      std::make_shared<detail::Header3Builder>(),
      std::make_shared<detail::ImageBuilder>(options.imageComponent),
      std::make_shared<detail::ListItemBuilder>(),
      std::make_shared<detail::ParagraphBuilder>(),
  };
  tk::editor::ComponentBuilders builders;
  // Each builder is wrapped on its own, so each can still refuse a node or a view model; the order
  // is kept.
  for (const auto& builder : inner) builders.push_back(std::make_shared<detail::LongPressBuilder>(builder, options));
  return builders;
}

}  // namespace quorvel
