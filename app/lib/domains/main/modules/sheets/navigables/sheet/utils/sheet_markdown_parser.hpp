#pragma once

#include <string_view>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_element.hpp"

namespace quorvel {

// Which of the dialect's own syntaxes a parse reads, over GitHub-flavoured
// CommonMark (tables, strikethrough with one or two tildes, task lists,
// extended autolinks). Raw HTML always stays text, so content cannot forge
// elements.
struct SheetMarkdownParserOptions {
  bool spacers = false;           // a line of exactly one U+00A0: `sheet-spacer`
  bool quotes = false;            // ">>" and ":::quote" blocks: `sheet-quote`
  bool displayMath = false;       // "$$" / "$" blocks and "\[…\]" lines: `latex` in a `p`
  bool inlineMath = false;        // `latex` in running text
  bool underline = false;         // "¬…¬" within one inline container: `u`
  bool emoji = false;             // ":name:" short codes
  bool alignmentMarkers = false;  // ":---", ":---:", "---:", "-::-" before a paragraph or heading: its `align`
  // False: table cells keep their Markdown as written ("\|" read as "|"),
  // as the editor reads them.
  bool inlineInTableCells = true;
  // An `a` that md4c made of a bare address ("www.x.org", "<a@b.c>") gets
  // the attribute `bare`: a reader that keeps such text as typed tells it
  // from a written link to the same address.
  bool markBareLinks = false;
  // "![alt](path =WxH)": an image whose destination holds its size, blank
  // and all (CommonMark ends a destination at the blank).
  bool sizedImages = false;
};

// The read side's set: every own syntax.
SheetMarkdownParserOptions sheetContentReadMarkdownExtensionSet();

// Takes a parse's top-level blocks one by one as each is finished, so that a
// reader can consume and free them while they are still in the cache.
class SheetMarkdownBlockSink {
 public:
  virtual ~SheetMarkdownBlockSink() = default;
  // The block is the sink's to read or move from; it is freed on return.
  virtual void onBlock(SheetMarkdownElement&& block) = 0;
  // The blocks given so far are void: they all come again, from the first.
  virtual void onRestart() = 0;
};

// Parses sheet Markdown into element trees. A line pass takes out the own
// block syntaxes (fenced code is known, so nothing is taken out of it); md4c
// reads the runs in between, after the formulas were protected from it.
class SheetMarkdownParser {
 public:
  SheetMarkdownParser() = delete;
  static std::vector<SheetMarkdownElement> parse(std::string_view markdown, const SheetMarkdownParserOptions& options);
  // The same blocks, handed to `sink` in order.
  static void parse(std::string_view markdown, const SheetMarkdownParserOptions& options, SheetMarkdownBlockSink& sink);
};

}  // namespace quorvel
