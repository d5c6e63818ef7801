/*
 * Walks the element tree of a blockquote depth first and appends Markdown for it to one string.
 * The top-level children are joined by markdownFromBlockChildren, which decides the separators;
 * below them, markdownFromNode and markdownFromChildren call each other and add none. The finished
 * string is trimmed once at the end.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_blockquote_markdown.hpp"

#include <array>
#include <string_view>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"

namespace quorvel {

namespace blockquote_markdown_detail {

bool isBlockLevelMarkdownNode(const SheetMarkdownElement& e) {
  static constexpr std::array<std::string_view, 12> kTags{"p",  "blockquote", "ul", "ol", "pre", "table",
                                                         "h1", "h2",         "h3", "h4", "h5",  "h6"};
  if (e.isText()) return false;
  for (const auto tag : kTags) {
    if (e.tag == tag) return true;
  }
  return false;
}

void markdownFromNode(const SheetMarkdownElement& node, std::string& out);

void markdownFromChildren(const SheetMarkdownElement& node, std::string& out) {
  for (const auto& child : node.children) markdownFromNode(child, out);
}

void markdownFromNode(const SheetMarkdownElement& node, std::string& out) {
  if (node.isText()) {
    out += node.text;
    return;
  }
  if (node.tag == "latex") {
    // A formula is taken as plain text and its children are not visited, so no emphasis marks get
    // into it. An empty one writes nothing, because "$$" on its own would read as a display
    // delimiter.
    const auto formula = node.textContent();
    if (formula.empty()) return;
    if (node.attribute("MathStyle") == "display") {
      out += "\n$$" + formula + "$$\n";
    } else {
      out += "$" + formula + "$";
    }
    return;
  }
  // A tag without a mark, such as "a" or "li", leaves this empty, so only its children's text is
  // written.
  std::string_view mark;
  if (node.tag == "strong") mark = "**";
  if (node.tag == "em") mark = "*";
  // The UTF-8 bytes of U+00AC, the sign that stands for underline on both sides of the text.
  if (node.tag == "u") mark = "\xC2\xAC";
  if (node.tag == "br") {
    out += '\n';
    return;
  }
  out += mark;
  markdownFromChildren(node, out);
  out += mark;
}

std::string markdownFromBlockChildren(const std::vector<SheetMarkdownElement>& children) {
  std::string out;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (i > 0) {
      const auto& previous = children[i - 1];
      const auto& current = children[i];
      if (previous.tag == "p" && current.tag == "p") {
        out += ' ';
      } else {
        const bool previousBlock = isBlockLevelMarkdownNode(previous);
        const bool currentBlock = isBlockLevelMarkdownNode(current);
        // One line feed if either neighbour is a block, two if both are, none between inline
        // nodes. Paragraphs "a" and "b" followed by a list holding "c" give "a b\n\nc".
        if (previousBlock || currentBlock) out += '\n';
        if (previousBlock && currentBlock) out += '\n';
      }
    }
    markdownFromNode(children[i], out);
  }
  return out;
}

}  // namespace blockquote_markdown_detail

std::string sheetContentMarkdownFromBlockquoteElement(const SheetMarkdownElement& element) {
  if (element.children.empty()) return std::string(sheet_content_text::trim(element.textContent()));
  // Trimming also removes the line feeds a display formula writes around itself when it stands
  // first or last.
  return std::string(sheet_content_text::trim(blockquote_markdown_detail::markdownFromBlockChildren(element.children)));
}

}  // namespace quorvel
