#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/editor/document.hpp"
#include "toolkit/editor/paragraph_node.hpp"

namespace quorvel {

// Block types of the sheet's own blocks, beside the editor's standard ones.
namespace sheet_content_block_types {
inline constexpr std::string_view quote = "quote";
inline constexpr std::string_view table = "table";
// A display-maths block read from "$$" lines; its text holds those lines.
inline constexpr std::string_view displayMath = "displayMath";
}  // namespace sheet_content_block_types

// The one way between a sheet's stored content text and the editor's document.
class SheetContentMarkdownDocument {
 public:
  SheetContentMarkdownDocument() = delete;

  static std::string serializeDocument(const tk::editor::Document& document);
  static std::shared_ptr<tk::editor::Document> deserializeDocument(std::string_view text);
  // One read-view segment made ready for the read-side parser.
  static std::string markdownForReadView(std::string_view text);

  static bool isSpacerParagraphText(std::string_view text);
  static bool isBodyParagraph(const tk::editor::ParagraphNode& paragraph);
  // Texts saved before spacers got their blank line after an image, a rule or
  // a table: the blank line put back.
  static std::string normalizeBlockNodesBeforeSpacerParagraphs(std::string_view text);
};

}  // namespace quorvel
