/*
 * Looks up and sets attributes by a linear scan, and gathers text by walking the tree depth first.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_element.hpp"

namespace quorvel {

std::optional<std::string_view> SheetMarkdownElement::attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes) {
    // The view points into this element's own string, so changing or destroying the attribute
    // invalidates it.
    if (key == name) return value;
  }
  return std::nullopt;
}

void SheetMarkdownElement::setAttribute(std::string name, std::string value) {
  for (auto& [key, existing] : attributes) {
    if (key == name) {
      // Overwriting in place keeps the attribute's position, which operator== compares.
      existing = std::move(value);
      return;
    }
  }
  attributes.emplace_back(std::move(name), std::move(value));
}

void SheetMarkdownElement::appendTextContent(std::string& out) const {
  if (isText()) {
    out += text;
    return;
  }
  for (const auto& child : children) child.appendTextContent(out);
}

std::string SheetMarkdownElement::textContent() const {
  std::string out;
  appendTextContent(out);
  return out;
}

}  // namespace quorvel
