#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

// A node of a parsed sheet text: an element (tag, attributes in their order,
// children) or, with an empty tag, a text node. The read view, the editor's
// codec and the PDF export all consume these trees. Tags are the usual HTML
// names (p, h1…h6, blockquote, ul, ol, li, pre, code, hr, table, thead, tbody,
// tr, th, td, em, strong, del, a, img, br) and the sheet's own: sheet-quote
// (attribute author), sheet-spacer, latex (attributes MathStyle, "display" or
// "text", and source, the formula as written with its delimiters) and u.
struct SheetMarkdownElement {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<SheetMarkdownElement> children;
  std::string text;  // text nodes only

  static SheetMarkdownElement textNode(std::string text) { return {{}, {}, {}, std::move(text)}; }
  static SheetMarkdownElement element(std::string tag, std::vector<SheetMarkdownElement> children = {}) {
    return {std::move(tag), {}, std::move(children), {}};
  }

  bool isText() const noexcept { return tag.empty(); }
  // Whether the tag is `name`: lengths first, then the bytes, inline (readers
  // test tags on every node).
  bool is(std::string_view name) const noexcept {
    return tag.size() == name.size() && std::char_traits<char>::compare(tag.data(), name.data(), name.size()) == 0;
  }
  std::optional<std::string_view> attribute(std::string_view name) const;
  void setAttribute(std::string name, std::string value);
  // Every text below this node, in order.
  std::string textContent() const;
  void appendTextContent(std::string& out) const;

  friend bool operator==(const SheetMarkdownElement&, const SheetMarkdownElement&) = default;
};

}  // namespace quorvel
