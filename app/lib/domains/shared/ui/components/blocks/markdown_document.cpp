/*
 * Turns Markdown with maths into a tree of blocks and runs. The parse function first has the
 * scanner swap formulas for placeholder characters, then lets md4c walk the text; its callbacks
 * forward to one DocumentBuilder through the user pointer. The builder keeps a stack of open
 * blocks and counters of open spans: text goes to the block on top with the marks in force, and
 * placeholders become formulas again on the way. The scan result must outlive the builder, which
 * refers to it and moves formula sources out of it.
 */
#include "app/lib/domains/shared/ui/components/blocks/markdown_document.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include <md4c.h>

#include "app/lib/domains/shared/ui/components/blocks/latex_formula_scanner.hpp"
#include "app/lib/domains/shared/ui/components/blocks/markdown_entity.hpp"

namespace quorvel {

namespace markdown_parse {
namespace {

// Starting capacities, not limits: longer paragraphs and lists simply grow.
constexpr std::size_t kRunsAtOnce = 8;
constexpr std::size_t kItemsAtOnce = 4;

// Also true for an empty string, where the search finds nothing either.
bool isBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Builds the blocks from md4c's callbacks.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(ScannedMarkdown& scanned) : _scanned(scanned) {}

  // Gives the tree away, so it is called once, after md_parse has returned.
  std::vector<MarkdownBlock> take() { return std::move(_root); }

  void enterBlock(MD_BLOCKTYPE type, void* detail) {
    if (type == MD_BLOCK_DOC) return;
    // A nested block ends the list item's implicit paragraph. Were the flag kept, later text of
    // the item would go into its last child, which is now the nested block.
    if (!_open.empty()) _open.back().implicitParagraph = false;
    MarkdownBlock block;
    switch (type) {
      case MD_BLOCK_QUOTE: block.kind = MarkdownBlock::Kind::quote; break;
      case MD_BLOCK_UL: block.kind = MarkdownBlock::Kind::bulletList; break;
      case MD_BLOCK_OL:
        block.kind = MarkdownBlock::Kind::orderedList;
        // The detail pointer has this type only for ordered lists. CommonMark allows at most nine
        // digits in a list number, so it fits an int.
        block.start = static_cast<int>(static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start);
        break;
      case MD_BLOCK_LI: block.kind = MarkdownBlock::Kind::listItem; break;
      case MD_BLOCK_HR: block.kind = MarkdownBlock::Kind::rule; break;
      case MD_BLOCK_H:
        block.kind = MarkdownBlock::Kind::heading;
        block.level = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
        break;
      case MD_BLOCK_CODE:
        block.kind = MarkdownBlock::Kind::code;
        // The single run is made up front, so that text, leaveBlock and the view can use
        // spans.front() even for an empty code block.
        block.spans.push_back({MarkdownSpan::Kind::text, {}, kMarkCode, false});
        break;
      default: block.kind = MarkdownBlock::Kind::paragraph; break;
    }
    // Text blocks take a few runs (words, formulas, marks) and lists a few
    // items: room for them at once rather than growing one by one.
    if (block.kind == MarkdownBlock::Kind::paragraph || block.kind == MarkdownBlock::Kind::heading) {
      block.spans.reserve(kRunsAtOnce);
    } else if (block.kind == MarkdownBlock::Kind::bulletList || block.kind == MarkdownBlock::Kind::orderedList) {
      block.children.reserve(kItemsAtOnce);
    }
    // This push may move the siblings in memory, but they are all closed by now. The stack points
    // only at ancestors, which live in other vectors, so its pointers stay valid.
    auto& siblings = _open.empty() ? _root : _open.back().block->children;
    siblings.push_back(std::move(block));
    _open.push_back({&siblings.back(), false});
  }

  void leaveBlock(MD_BLOCKTYPE type) {
    if (type == MD_BLOCK_DOC || _open.empty()) return;
    // Refers to the block in the tree, not to the stack entry, so it survives the pop. The pop
    // must come before finishParagraph, which finds the siblings through the new top of the stack.
    auto& block = *_open.back().block;
    _open.pop_back();
    if (block.kind == MarkdownBlock::Kind::code) {
      auto& code = block.spans.front().text;
      // md4c ends each code line with a newline; only the last one goes, so "a\nb\n" becomes
      // "a\nb".
      if (!code.empty() && code.back() == '\n') code.pop_back();
    }
    if (block.kind == MarkdownBlock::Kind::paragraph) finishParagraph(block);
  }

  // Serves both entering and leaving. Counters rather than flags, because spans of one type can
  // nest: with emphasis inside emphasis the count goes 1, 2, 1, 0, and the text after the inner
  // span keeps its mark.
  void enterSpan(MD_SPANTYPE type, bool entering) {
    const int step = entering ? 1 : -1;
    switch (type) {
      case MD_SPAN_EM: _emphasis += step; break;
      case MD_SPAN_STRONG: _strong += step; break;
      case MD_SPAN_A: _link += step; break;
      case MD_SPAN_IMG: _image += step; break;
      case MD_SPAN_CODE: _code += step; break;
      default: break;
    }
  }

  void text(MD_TEXTTYPE type, std::string_view text) {
    auto* target = textTarget();
    if (target == nullptr) return;
    switch (type) {
      case MD_TEXT_NULLCHAR: addText(*target, "\xEF\xBF\xBD", false); break;
      case MD_TEXT_BR: target->spans.push_back({MarkdownSpan::Kind::lineBreak, {}, 0, false}); break;
      case MD_TEXT_SOFTBR: addText(*target, " ", false); break;
      case MD_TEXT_ENTITY: addText(*target, MarkdownEntity::decode(text), false); break;
      case MD_TEXT_CODE:
        // Appended directly: in a code block _code is 0, so appendText would see marks differing
        // from the run's kMarkCode and start a second run.
        if (target->kind == MarkdownBlock::Kind::code) {
          target->spans.front().text += asWritten(text);
        } else {
          addText(*target, asWritten(text), false);
        }
        break;
      // Inside an image the text is its description, so formulas are not made into runs there.
      default: addText(*target, text, _image == 0); break;
    }
  }

 private:
  struct OpenBlock {
    MarkdownBlock* block;
    bool implicitParagraph;  // a tight list item's text goes to its last paragraph
  };

  // Where text goes: the open block, or for a tight list item a paragraph of its own.
  MarkdownBlock* textTarget() {
    if (_open.empty()) return nullptr;
    auto& top = _open.back();
    if (top.block->kind != MarkdownBlock::Kind::listItem) return top.block;
    // md4c reports no paragraph inside a tight list item, so the first text makes one, and later
    // text joins it until enterBlock clears the flag.
    if (!top.implicitParagraph) {
      top.block->children.push_back({});
      top.block->children.back().spans.reserve(kRunsAtOnce);
      top.implicitParagraph = true;
    }
    return &top.block->children.back();
  }

  // A span type counts while its counter is above zero; strong text in a link gives 2 | 8 = 10.
  // Images have no bit.
  std::uint8_t marks() const {
    std::uint8_t m = 0;
    if (_emphasis > 0) m |= kMarkEmphasis;
    if (_strong > 0) m |= kMarkStrong;
    if (_code > 0) m |= kMarkCode;
    if (_link > 0) m |= kMarkLink;
    return m;
  }

  // The text with each placeholder turned back into its formula as written.
  std::string asWritten(std::string_view text) const {
    std::string out;
    std::size_t copied = 0;
    // Placeholders all start with this byte.
    for (std::size_t i = text.find('\xF3'); i != std::string_view::npos; i = text.find('\xF3', i)) {
      std::size_t length = 0;
      const auto index = LatexFormulaScanner::placeholderAt(text, i, length);
      // Other characters can start with the same byte, and an index may lie past the list. Such a
      // byte stays ordinary text, and the search resumes one byte later.
      if (!index || *index >= _scanned.formulas.size()) {
        ++i;
        continue;
      }
      out += text.substr(copied, i - copied);
      out += _scanned.formulas[*index].asWritten();
      i = copied = i + length;
    }
    out += text.substr(copied);
    return out;
  }

  void appendText(MarkdownBlock& target, std::string_view text) {
    if (text.empty()) return;
    const auto m = marks();
    // Neighbouring text with equal marks joins one run, so "a", a decoded entity and "b" end up
    // together although md4c sends them apart.
    if (!target.spans.empty() && target.spans.back().kind == MarkdownSpan::Kind::text && target.spans.back().marks == m) {
      target.spans.back().text += text;
    } else {
      target.spans.push_back({MarkdownSpan::Kind::text, std::string(text), m, false});
    }
  }

  void addText(MarkdownBlock& target, std::string_view text, bool formulas) {
    // In code and in image descriptions, formulas read as written.
    if (!formulas || _code > 0) {
      appendText(target, asWritten(text));
      return;
    }
    std::size_t plain = 0;
    for (std::size_t i = text.find('\xF3'); i != std::string_view::npos; i = text.find('\xF3', i)) {
      std::size_t length = 0;
      const auto index = LatexFormulaScanner::placeholderAt(text, i, length);
      if (!index || *index >= _scanned.formulas.size()) {
        ++i;
        continue;
      }
      // The text before the formula goes first to keep the reading order.
      appendText(target, text.substr(plain, i - plain));
      auto& formula = _scanned.formulas[*index];
      // A blank formula adds no run, so the text on either side of it can join up; it still counts
      // in formulaCount.
      if (!isBlank(formula.source)) {
        // md4c hands each character of the text over once, so the source is
        // taken rather than copied.
        std::string tex = formula.command.empty() ? std::move(formula.source) : formula.tex();
        target.spans.push_back({MarkdownSpan::Kind::formula, std::move(tex), marks(), formula.display});
      }
      i += length;
      plain = i;
    }
    appendText(target, text.substr(plain));
  }

  // A paragraph of one display formula is a formula block; one left empty
  // (its formulas were empty) goes.
  void finishParagraph(MarkdownBlock& block) {
    auto& siblings = _open.empty() ? _root : _open.back().block->children;
    // pop_back removes only the last sibling, hence the check that this is the one. The reference
    // is dead afterwards, so the function returns at once.
    if (block.spans.empty() && &siblings.back() == &block) {
      siblings.pop_back();
      return;
    }
    if (block.spans.size() == 1 && block.spans[0].kind == MarkdownSpan::Kind::formula && block.spans[0].display) {
      block.kind = MarkdownBlock::Kind::formula;
    }
  }

  ScannedMarkdown& _scanned;
  std::vector<MarkdownBlock> _root;
  std::vector<OpenBlock> _open;
  int _emphasis = 0;
  int _strong = 0;
  int _link = 0;
  int _image = 0;
  int _code = 0;
};

// These callbacks return 0 because any other value makes md_parse stop early.
int onEnterBlock(MD_BLOCKTYPE type, void* detail, void* user) {
  static_cast<DocumentBuilder*>(user)->enterBlock(type, detail);
  return 0;
}
int onLeaveBlock(MD_BLOCKTYPE type, void*, void* user) {
  static_cast<DocumentBuilder*>(user)->leaveBlock(type);
  return 0;
}
int onEnterSpan(MD_SPANTYPE type, void*, void* user) {
  static_cast<DocumentBuilder*>(user)->enterSpan(type, true);
  return 0;
}
int onLeaveSpan(MD_SPANTYPE type, void*, void* user) {
  static_cast<DocumentBuilder*>(user)->enterSpan(type, false);
  return 0;
}
// The text is not null-terminated; only the size tells its end.
int onText(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* user) {
  static_cast<DocumentBuilder*>(user)->text(type, std::string_view(text, size));
  return 0;
}

}  // namespace
}  // namespace markdown_parse

MarkdownDocument MarkdownDocument::parse(std::string_view markdown) {
  auto scanned = LatexFormulaScanner::scan(markdown);
  markdown_parse::DocumentBuilder builder(scanned);
  // Zeroing matters: md4c expects 0 in abi_version, and the optional debug callback must be null
  // when unused.
  MD_PARSER parser{};
  parser.flags = MD_FLAG_NOHTML;
  parser.enter_block = markdown_parse::onEnterBlock;
  parser.leave_block = markdown_parse::onLeaveBlock;
  parser.enter_span = markdown_parse::onEnterSpan;
  parser.leave_span = markdown_parse::onLeaveSpan;
  parser.text = markdown_parse::onText;
  md_parse(scanned.text.data(), static_cast<MD_SIZE>(scanned.text.size()), &parser, &builder);
  MarkdownDocument document;
  document._blocks = builder.take();
  // Moving sources out leaves the vector's length as it was, so the count is still that of the
  // scan.
  document._formulaCount = scanned.formulas.size();
  return document;
}

}  // namespace quorvel
