#pragma once

namespace quorvel {

// The kinds of text block the editor's controls offer, in menu order.
enum class SheetContentEditionTextType {
  paragraph,
  header1,
  header2,
  header3,
  header4,
  blockquote,
  quote,
  orderedListItem,
  unorderedListItem,
};

}  // namespace quorvel
