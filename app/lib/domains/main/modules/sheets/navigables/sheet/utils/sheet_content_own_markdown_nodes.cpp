// The program's own node writers and element readers of the codec.
#include <typeinfo>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_empty_paragraph_markdown_serializer.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_quote_element_converter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_quote_markdown_serializer.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_element_converter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown_serializer.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"

namespace quorvel {

namespace {

// The node at `index` as a paragraph, when it is one: the class is final, so
// one type test (the writers ask it of every node).
const tk::editor::ParagraphNode* paragraphAt(const tk::editor::Document& document, std::size_t index) {
  // An index at or past the end gives null, so the writers below need no bounds check of their own
  // before asking.
  if (index >= document.size()) return nullptr;
  const auto& node = *document.nodes()[index];
  return typeid(node) == typeid(tk::editor::ParagraphNode) ? static_cast<const tk::editor::ParagraphNode*>(&node)
                                                           : nullptr;
}

}  // namespace

// Writes an empty body paragraph as a line holding one U+00A0, because Markdown would take a truly
// empty line for a mere gap between blocks. False means the node is of another kind and out has
// not been touched.
bool SheetContentEmptyParagraphMarkdownSerializer::serialize(const tk::editor::Document& document, std::size_t index,
                                                             std::string& out) {
  const auto* paragraph = paragraphAt(document, index);
  if (!paragraph || !paragraph->text().isEmpty() || !SheetContentMarkdownDocument::isBodyParagraph(*paragraph)) {
    return false;
  }
  // An image, a rule or a table right before gets one more line feed ahead of the spacer. The test
  // on index also keeps index - 1 from wrapping round at the first node.
  if (index > 0) {
    const auto& previous = *document.nodeAt(index - 1);
    if (dynamic_cast<const tk::editor::ImageNode*>(&previous) != nullptr ||
        dynamic_cast<const tk::editor::HorizontalRuleNode*>(&previous) != nullptr ||
        dynamic_cast<const SheetContentTableNode*>(&previous) != nullptr) {
      out += '\n';
    }
  }
  // This is the line that sheetContentIsSpacerParagraphText recognises. One such line in a text
  // makes the read view leave plain blank lines as they are instead of turning repeats into
  // spacers.
  out += sheet_content_text::kNoBreakSpace;
  if (index + 1 < document.size()) out += '\n';
  return true;
}

// The counterpart of SheetContentQuoteBlockSyntax::parse, which takes the first of two or more
// lines for the author. Author "Ann" with the text "a\nb" becomes ">> Ann", ">> a", ">> b"; a
// single line without an author becomes ">> a", which reads back as body.
bool SheetContentQuoteMarkdownSerializer::serialize(const tk::editor::Document& document, std::size_t index,
                                                    std::string& out) {
  const auto* paragraph = paragraphAt(document, index);
  if (!paragraph || paragraph->blockTypeView() != sheet_content_block_types::quote) return false;
  const auto author = paragraph->metadataStringView(tk::editor::metadata_keys::quoteAuthor).value_or(std::string_view());
  const auto trimmed = sheet_content_text::trim(author);
  const auto lines = sheet_content_text::splitAtLineFeeds(paragraph->text().text());
  if (!trimmed.empty()) {
    out += ">> ";
    out += trimmed;
    out += '\n';
  } else if (lines.size() > 1) {
    // Without this bare line the reader would take the first body line for
    // the author.
    out += ">>\n";
  }
  for (const auto line : lines) {
    // The reader drops the blanks around a quote line's text.
    out += ">> ";
    out += sheet_content_text::trim(line);
    out += '\n';
  }
  // The last quote line has already ended, so this line feed leaves an empty line. It ends the run
  // of ">>" lines; without it a quote following directly would be read as more body of this one.
  if (index + 1 < document.size()) out += '\n';
  return true;
}

bool SheetContentTableMarkdownSerializer::serialize(const tk::editor::Document& document, std::size_t index,
                                                    std::string& out) {
  const auto table = std::dynamic_pointer_cast<const SheetContentTableNode>(document.nodeAt(index));
  // A node of another kind fails the cast, and a table without rows is declined as well; both
  // leave out unchanged.
  if (!table || table->rows().empty()) return false;
  out += serializeRowsToMarkdown(table->rows());
  if (index + 1 < document.size()) out += '\n';
  return true;
}

tk::editor::NodePtr SheetContentTableElementConverter::convert(const SheetMarkdownElement& element) {
  if (!element.is("table")) return nullptr;
  auto rows = parseMarkdownTableElement(element);
  // No rows means no node, so a table node made here is one the table writer accepts.
  if (rows.empty()) return nullptr;
  return SheetContentTableNode::make(tk::editor::newNodeId(), std::move(rows));
}

tk::editor::NodePtr SheetContentQuoteElementConverter::convert(const SheetMarkdownElement& element) {
  if (!element.is("sheet-quote")) return nullptr;
  // Both keys are set even when the element has no author: the author is then stored as an empty
  // string, which the quote writer treats as none.
  tk::editor::NodeMetadata metadata{
      {std::string(tk::editor::metadata_keys::blockType), std::string(sheet_content_block_types::quote)},
      {std::string(tk::editor::metadata_keys::quoteAuthor), std::string(element.attribute("author").value_or(""))}};
  return tk::editor::ParagraphNode::make(tk::editor::newNodeId(), tk::editor::AttributedText(element.textContent()),
                                         std::move(metadata));
}

}  // namespace quorvel
