#pragma once

#include <string_view>

#include "toolkit/editor/document.hpp"
#include "toolkit/editor/text_node.hpp"

namespace quorvel {

// Which blocks the editor may edit in place. Text holding mathematics is shown
// typeset and takes neither typing nor the caret; quotes are typed into fields
// of their own.

// "$" anywhere, a backslash before an ASCII letter, or an ASCII letter or
// digit right before "_" or "^".
bool sheetContentEditionTextContainsMath(std::string_view text);
bool sheetContentEditionNodeIsQuote(const tk::editor::DocumentNode& node);
// Both false for a node without text.
bool sheetContentEditionTextNodeIsReadOnly(const tk::editor::DocumentNode& node);
bool sheetContentEditionTextNodeUsesExternalEditor(const tk::editor::DocumentNode& node);
// A text node that is neither a quote nor read-only.
bool sheetContentEditionTextNodeIsEditorInlineEditable(const tk::editor::DocumentNode& node);
bool sheetContentEditionIsHeadingBlockType(std::string_view blockType);

// The first inline-editable text node after `nodeId`, else the last one before
// it, else (the id not in the document) the first of the document; or none.
tk::editor::TextNodePtr sheetContentEditionNearestEditableTextNode(const tk::editor::Document& document,
                                                                  std::string_view nodeId);
// From `index` (clamped) to the end, then backwards from just before it.
tk::editor::TextNodePtr sheetContentEditionNearestEditableTextNodeNearIndex(const tk::editor::Document& document,
                                                                           std::size_t index);
// The first inline-editable text node after `nodeId`, passing over blocks of
// other kinds; none when the node is missing or nothing follows.
tk::editor::TextNodePtr sheetContentEditionNextEditableTextNode(const tk::editor::Document& document,
                                                               std::string_view nodeId);

}  // namespace quorvel
