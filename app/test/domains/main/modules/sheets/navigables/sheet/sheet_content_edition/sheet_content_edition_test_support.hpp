/*
 * Builds small documents from shorthand blocks and opens them in an editor with the sheet's edit
 * rules installed, so that tests can send requests and compare the outcome as short strings. A
 * test calls open() first, because the selection, shape and registration helpers work on the
 * editor it creates. Quote and cell fields are plain focus nodes entered in the shared focus
 * registries, where the rules find them, and TearDown takes them out again.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_edit_rules.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_surface.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_quote_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_table_focus_registry.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/task_node.hpp"
#include "toolkit/testing/widget_tester.hpp"

namespace quorvel::testing {

namespace ed = tk::editor;

inline ed::NodeMetadata typed(std::string_view blockType) {
  return {{std::string(ed::metadata_keys::blockType), std::string(blockType)}};
}
inline ed::NodePtr para(std::string id, std::string text, std::optional<std::string_view> blockType = std::nullopt) {
  return ed::ParagraphNode::make(std::move(id), ed::AttributedText(std::move(text)),
                                 blockType ? typed(*blockType) : ed::NodeMetadata{});
}
// A quote is a paragraph node marked by its block type, with an empty author in its metadata.
// Being a text node, it shows in shape() as "quote:« »".
inline ed::NodePtr quote(std::string id, std::string body = "« »") {
  auto metadata = typed(sheet_content_block_types::quote);
  metadata.emplace(std::string(ed::metadata_keys::quoteAuthor), std::string());
  return ed::ParagraphNode::make(std::move(id), ed::AttributedText(std::move(body)), std::move(metadata));
}
inline ed::NodePtr item(std::string id, std::string text, ed::ListItemType type = ed::ListItemType::unordered) {
  return ed::ListItemNode::make(std::move(id), type, ed::AttributedText(std::move(text)));
}
inline ed::NodePtr rule(std::string id) { return ed::HorizontalRuleNode::make(std::move(id)); }
inline ed::NodePtr table(std::string id, SheetContentTableNode::Rows rows = {{"a", "b"}, {"c", "d"}}) {
  return SheetContentTableNode::make(std::move(id), std::move(rows));
}

inline ed::DocumentSelection caret(std::string nodeId, int offset) {
  return ed::DocumentSelection::collapsed(ed::DocumentPosition::text(std::move(nodeId), offset));
}
inline ed::DocumentSelection range(std::string nodeId, int from, int to) {
  return {ed::DocumentPosition::text(nodeId, from), ed::DocumentPosition::text(nodeId, to)};
}

// An editor over the given blocks with the screen's handlers and reactions,
// on a tester's loop, clock, frames and focus. Registries are emptied after.
struct EditionEditorFixture : ::testing::Test {
  tk::testing::WidgetTester tester;
  std::shared_ptr<ed::Editor> editor;
  // Raised by the callback handed to the edit rules. Neither this nor `asked` is reset by open(),
  // so a test that opens several documents sees running totals.
  int resyncs = 0;
  // Requests the editor was asked, as the handlers saw them.
  std::vector<ed::EditRequest> asked;
  std::shared_ptr<tk::FocusNode> editorFocus = std::make_shared<tk::FocusNode>("editor");
  // Which nodes the fake layout has built (all by default).
  std::optional<std::vector<std::string>> laidOut;
  std::vector<int> keyboardOpenedFor;
  std::vector<std::string> registeredQuotes;
  std::vector<std::pair<std::string, std::pair<int, int>>> registeredCells;

  void open(std::vector<ed::NodePtr> nodes) {
    editor = ed::Editor::create(std::make_shared<ed::Document>(std::move(nodes)), std::make_shared<ed::DocumentComposer>());
    sheetContentEditionInstallEditRules(*editor, [this] { ++resyncs; });
    // Prepended after the rules are installed, so the recorder comes ahead of them and also notes
    // requests they refuse. Returning null leaves the request to the handlers behind it.
    editor->prependRequestHandlers({[this](ed::Editor&, const ed::EditRequest& r) -> ed::EditCommandPtr {
      asked.push_back(r);
      return nullptr;
    }});
  }
  // Both registries are single instances that outlive the fixture, so an entry left behind would
  // reach the next test with this one's focus nodes and editor.
  void TearDown() override {
    for (const auto& id : registeredQuotes) SheetContentEditionQuoteFocusRegistry::instance().unregister(id);
    for (const auto& [id, cell] : registeredCells) {
      SheetContentEditionTableFocusRegistry::instance().unregisterCell(id, cell.first, cell.second);
    }
  }

  SheetContentEditionEditorSurface surface() {
    return {.layoutHasComponent = [this](const std::string& id) -> std::optional<bool> {
              // Unset means that every block counts as laid out; an empty list means that none
              // does.
              if (!laidOut) return true;
              return std::find(laidOut->begin(), laidOut->end(), id) != laidOut->end();
            },
            .editorFocusNode = editorFocus,
            .openKeyboard = [this](int view) { keyboardOpenedFor.push_back(view); }};
  }

  const ed::Document& doc() { return editor->document(); }
  const std::optional<ed::DocumentSelection>& selection() { return editor->composer().selection(); }
  // Goes through a request, so the edit rules can correct the selection. Calling
  // composer().setSelection skips that, which lets a test put the selection where the rules would
  // not leave it.
  void select(ed::DocumentSelection s) { editor->execute(ed::requests::ChangeSelection{.selection = std::move(s)}); }
  std::string textOf(const std::string& id) {
    const auto* node = dynamic_cast<const ed::TextNode*>(doc().nodeById(id).get());
    return node != nullptr ? node->text().text() : "<none>";
  }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& n : doc().nodes()) out.push_back(n->id());
    return out;
  }
  // The blocks as "kind:text" for text blocks, the kind alone for the others.
  std::vector<std::string> shape() {
    std::vector<std::string> out;
    for (const auto& n : doc().nodes()) {
      // List items are tested first so that they get their "ul:" or "ol:" prefix. Other text
      // blocks use their block type, or "p" when they have none: a header2 block reading "Title"
      // gives "header2:Title".
      if (const auto* item = dynamic_cast<const ed::ListItemNode*>(n.get())) {
        out.push_back(std::string(item->type() == ed::ListItemType::ordered ? "ol:" : "ul:") + item->text().text());
      } else if (const auto* text = dynamic_cast<const ed::TextNode*>(n.get())) {
        out.push_back(n->blockType().value_or("p") + ":" + text->text().text());
      } else if (dynamic_cast<const SheetContentTableNode*>(n.get()) != nullptr) {
        out.emplace_back("table");
      } else if (dynamic_cast<const ed::ImageNode*>(n.get()) != nullptr) {
        out.emplace_back("image");
      } else {
        // Takes whatever matched nothing above, so "rule" is reached by elimination and not by a
        // test for the rule node.
        out.emplace_back("rule");
      }
    }
    return out;
  }
  std::optional<std::string> caretNode() {
    if (!selection()) return std::nullopt;
    return selection()->extent.nodeId;
  }
  std::optional<int> caretOffset() {
    // A selection can end in a block without text, such as a rule; there is then no offset, though
    // caretNode() still names the block.
    if (!selection() || selection()->extent.textPosition() == nullptr) return std::nullopt;
    return selection()->extent.textPosition()->offset;
  }

  // A quote on screen whose body field the test may focus.
  std::shared_ptr<tk::FocusNode> registerQuote(const std::string& id) {
    auto body = std::make_shared<tk::FocusNode>("sheetQuoteBody");
    auto author = std::make_shared<tk::FocusNode>("sheetQuoteAuthor");
    // The entry holds the editor of the moment, so open() has to come before this, and a later
    // open() does not update it.
    SheetContentEditionQuoteFocusRegistry::instance().registerQuote(
        id, {.editor = editor, .editorFocusNode = editorFocus, .bodyFocus = body,
             .focusBody = [body] { body->requestFocus(); }, .authorFocus = author});
    registeredQuotes.push_back(id);
    return body;
  }
  std::shared_ptr<tk::FocusNode> registerCell(const std::string& tableId, int row, int column,
                                              std::function<void()> commit = {}) {
    auto focus = std::make_shared<tk::FocusNode>("sheetTableCell");
    SheetContentEditionTableFocusRegistry::instance().registerCell(
        {.row = row, .column = column, .focusNode = focus, .commit = std::move(commit)}, tableId);
    // Kept because unregisterCell needs the table id, row and column again in TearDown.
    registeredCells.push_back({tableId, {row, column}});
    return focus;
  }
  // Exactly n frames.
  void frames(int n) {
    // One pump per frame with no settling, so a test can count retries frame by frame.
    for (int i = 0; i < n; ++i) tester.pump();
  }
};

}  // namespace quorvel::testing
