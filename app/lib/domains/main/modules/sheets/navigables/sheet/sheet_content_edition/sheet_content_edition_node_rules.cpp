/*
 * Decides from a node's class, block type and current text whether the editor may edit it in
 * place, and searches a document for a node that passes. The three searches apply the same test
 * through `candidate`; they differ in where they start, whether they look backwards and what an
 * unknown id gives. No answer is stored, so typing "$" into a paragraph makes it read-only at the
 * next query.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_node_rules.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"
#include "toolkit/editor/paragraph_node.hpp"

namespace quorvel {

namespace sheet_content_edition_node_rules_detail {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Null for an absent node as well as a refused one, so the searches can pass over either with a
// single test.
tk::editor::TextNodePtr candidate(const tk::editor::NodePtr& node) {
  if (!node || !sheetContentEditionTextNodeIsEditorInlineEditable(*node)) return nullptr;
  return std::dynamic_pointer_cast<const tk::editor::TextNode>(node);
}

}  // namespace sheet_content_edition_node_rules_detail

bool sheetContentEditionTextContainsMath(std::string_view text) {
  using namespace sheet_content_edition_node_rules_detail;  // NOLINT(google-build-using-namespace)
  // A plain scan: this runs for every block at every keystroke.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '$') return true;
    // The last character has no successor, so only "$" can match there. It also keeps `text[i +
    // 1]` in range.
    if (i + 1 == text.size()) break;
    const char next = text[i + 1];
    if (c == '\\' && isAsciiLetter(next)) return true;
    // "x^2" matches at "x", and so does plain "a_b"; "_a" does not, since the character before the
    // sign must be a letter or digit.
    if ((isAsciiLetter(c) || isAsciiDigit(c)) && (next == '_' || next == '^')) return true;
  }
  return false;
}

bool sheetContentEditionNodeIsQuote(const tk::editor::DocumentNode& node) {
  // The class is tested as well as the type: another kind of node is not a quote here, whatever
  // its block type.
  return dynamic_cast<const tk::editor::ParagraphNode*>(&node) != nullptr &&
         node.blockType() == sheet_content_block_types::quote;
}

bool sheetContentEditionTextNodeIsReadOnly(const tk::editor::DocumentNode& node) {
  const auto* text = dynamic_cast<const tk::editor::TextNode*>(&node);
  return text != nullptr && sheetContentEditionTextContainsMath(text->text().text());
}

bool sheetContentEditionTextNodeUsesExternalEditor(const tk::editor::DocumentNode& node) {
  return sheetContentEditionNodeIsQuote(node);
}

bool sheetContentEditionTextNodeIsEditorInlineEditable(const tk::editor::DocumentNode& node) {
  if (dynamic_cast<const tk::editor::TextNode*>(&node) == nullptr) return false;
  return !sheetContentEditionNodeIsQuote(node) && !sheetContentEditionTextNodeIsReadOnly(node);
}

bool sheetContentEditionIsHeadingBlockType(std::string_view blockType) {
  const int level = tk::editor::block_types::headingLevel(blockType);
  // Only levels 1 to 4 count, so a level 5 block is not split by the heading newline handler.
  return level >= 1 && level <= 4;
}

tk::editor::TextNodePtr sheetContentEditionNearestEditableTextNode(const tk::editor::Document& document,
                                                                  std::string_view nodeId) {
  using sheet_content_edition_node_rules_detail::candidate;
  if (const auto index = document.indexOf(nodeId)) {
    // The node itself is skipped by both loops: with five nodes and the id at 2, the order is 3,
    // 4, 1, 0.
    for (std::size_t i = *index + 1; i < document.size(); ++i) {
      if (auto found = candidate(document.nodeAt(i))) return found;
    }
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping and an
    // index of 0 runs no pass.
    for (std::size_t i = *index; i-- > 0;) {
      if (auto found = candidate(document.nodeAt(i))) return found;
    }
  }
  // Also reached for a known id when both loops fail; the only node not yet tried is then the one
  // named by `nodeId`.
  for (const auto& node : document.nodes()) {
    if (auto found = candidate(node)) return found;
  }
  return nullptr;
}

tk::editor::TextNodePtr sheetContentEditionNearestEditableTextNodeNearIndex(const tk::editor::Document& document,
                                                                           std::size_t index) {
  using sheet_content_edition_node_rules_detail::candidate;
  // Must come before the clamp, where `size() - 1` would wrap on an empty document.
  if (document.isEmpty()) return nullptr;
  // Index 9 among four nodes starts at 3. Unlike the search by id, the node at the start is itself
  // tried.
  const std::size_t start = std::min(index, document.size() - 1);
  for (std::size_t i = start; i < document.size(); ++i) {
    if (auto found = candidate(document.nodeAt(i))) return found;
  }
  for (std::size_t i = start; i-- > 0;) {
    if (auto found = candidate(document.nodeAt(i))) return found;
  }
  return nullptr;
}

tk::editor::TextNodePtr sheetContentEditionNextEditableTextNode(const tk::editor::Document& document,
                                                               std::string_view nodeId) {
  using sheet_content_edition_node_rules_detail::candidate;
  const auto index = document.indexOf(nodeId);
  if (!index) return nullptr;
  for (std::size_t i = *index + 1; i < document.size(); ++i) {
    if (auto found = candidate(document.nodeAt(i))) return found;
  }
  return nullptr;
}

}  // namespace quorvel
